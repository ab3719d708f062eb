# cmake -DBINARY=<program> -P CheckNoQtGui.cmake
#
# Fails when the program, through any library it loads, loads QtGui or
# QtWidgets, and when ldd cannot list it (a program that loads no QtCore at
# all would be a wrong program to ask about).
cmake_minimum_required(VERSION 3.21)
if(NOT BINARY)
  message(FATAL_ERROR "BINARY is required")
endif()
execute_process(COMMAND ldd ${BINARY} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT libraries MATCHES "libQt5Core\\.so")
  message(FATAL_ERROR "ldd ${BINARY} lists no QtCore:\n${libraries}")
endif()
string(REGEX MATCHALL "libQt5(Gui|Widgets)[^ ]*" loaded "${libraries}")
if(loaded)
  list(REMOVE_DUPLICATES loaded)
  list(JOIN loaded ", " text)
  message(FATAL_ERROR "${BINARY} loads ${text}:\n${libraries}")
endif()
message(STATUS "${BINARY} loads no QtGui")
