# paxendo_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
#
# One test binary per unit, registered with ctest. GUI tests get a display of
# their own (a fresh Xvfb per test, so tests can run in parallel and a test may
# start a window manager on it); the others run on the offscreen platform.
set(PAXENDO_XVFB_RUN ${CMAKE_SOURCE_DIR}/cmake/xvfb-exec.sh)
# A display of two screens side by side (TWO_SCREENS), for the tests of a two-monitor desktop.
set(PAXENDO_TWOSCREENS_RUN ${CMAKE_SOURCE_DIR}/cmake/twoscreens-exec.sh)

function(paxendo_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE paxendo_common Qt5::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    PAXENDO_PROGRAM_DIR="${PAXENDO_PROGRAM_DIR}"
    PAXENDO_REFERENCE_ENGINE_DIR="${PAXENDO_REFERENCE_ENGINE_DIR}"
    PAXENDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_GUI)
    add_test(NAME ${name} COMMAND ${PAXENDO_XVFB_RUN} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
