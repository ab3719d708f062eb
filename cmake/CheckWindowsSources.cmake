# cmake -DMODE=syntax|pairs -DSOURCE_DIR=<tree> -DPAIRS=<platform-pairs.cmake>
#       -DSHIM_DIR=<dir> -DWORK_DIR=<dir> -DCXX=<mingw g++> -DNM=<mingw nm>
#       -DHOST_NM=<nm> -DHOST_INCLUDES=<host system include folders> -P CheckWindowsSources.cmake
#
# The Windows halves of the platform files cannot be built here, but Debian's
# MinGW compiler can read them against the same Qt headers (the Linux build's
# Qt configuration headers describe the same Qt 5.15 and do not get in the way).
# PAIRS, written at configure time, calls paxendo_pair() once for every Unix
# file of a target, with the target's own include folders, definitions and
# options, as the Windows build would compile the twin.
#
# MODE=syntax compiles every _win.cpp with -fsyntax-only.
# MODE=pairs compiles every _win.cpp to a throw-away object and compares the
# functions it defines (global, not inline, not members of a class the file
# defines itself) with those of the Unix object the build made: a function
# missing on one side, or defined with other parameter types, would break the
# link of the other platform.
cmake_minimum_required(VERSION 3.21)

if(NOT MODE OR NOT SOURCE_DIR OR NOT PAIRS OR NOT WORK_DIR)
  message(FATAL_ERROR "MODE, SOURCE_DIR, PAIRS and WORK_DIR are required")
endif()
if(NOT CXX OR NOT NM OR NOT EXISTS "${CXX}" OR NOT EXISTS "${NM}")
  message("MinGW compiler not installed (g++-mingw-w64-x86-64-posix): Windows sources not checked")
  return()
endif()
find_program(CXXFILT c++filt REQUIRED)
file(MAKE_DIRECTORY ${WORK_DIR})

set(failures "")
set(checked 0)
set(known_win "")
set(known_unix "")

# Every _win.cpp and _unix.cpp of the product's folders, outside build trees.
function(platform_sources suffix out)
  file(GLOB_RECURSE found ${SOURCE_DIR}/*${suffix})
  list(FILTER found EXCLUDE REGEX "^${SOURCE_DIR}/(build[^/]*|tests|\\.[^/]*)/|/node_modules/")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(relative path out)
  file(RELATIVE_PATH text ${SOURCE_DIR} ${path})
  set(${out} ${text} PARENT_SCOPE)
endfunction()

# The command line that compiles a Windows file as the target would.
function(windows_command win_source includes definitions options out)
  separate_arguments(flags UNIX_COMMAND "${PAXENDO_CXX_FLAGS}")
  set(command ${CXX} -std=gnu++17 ${flags} ${options})
  foreach(definition IN LISTS definitions)
    list(APPEND command -D${definition})
  endforeach()
  # Folders of the tree are the project's own; the rest (Qt) are system
  # folders, as CMake makes them for imported targets.
  foreach(folder IN LISTS includes)
    # The host's system folders (its C library) and Qt's Linux mkspecs folder
    # (qplatformdefs.h) belong to Linux; MinGW brings its own.
    string(REGEX REPLACE "/$" "" bare "${folder}")
    if(folder MATCHES "/mkspecs/" OR bare IN_LIST HOST_INCLUDES)
      continue()
    elseif(folder MATCHES "^${SOURCE_DIR}(/|$)")
      list(APPEND command -I${folder})
    else()
      list(APPEND command -isystem ${folder})
    endif()
  endforeach()
  list(APPEND command -isystem ${SHIM_DIR} ${win_source})
  set(${out} ${command} PARENT_SCOPE)
endfunction()

# The demangled global functions an object defines, inline ones left out:
# ELF marks those weak; COFF puts each into a .text$<name> section of its own.
function(defined_functions nm object out)
  execute_process(COMMAND ${nm} -P --defined-only ${object}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${nm} ${object}: ${error}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(names "")
  set(comdat "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.text\\$([^ ]+) ")
      list(APPEND comdat ${CMAKE_MATCH_1})
    elseif(line MATCHES "^([^ .][^ ]*) T ")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_ITEM names ${comdat} "")
  set(functions "")
  if(names)
    list(JOIN names "\n" text)
    file(WRITE ${WORK_DIR}/names.txt "${text}\n")
    execute_process(COMMAND ${CXXFILT} INPUT_FILE ${WORK_DIR}/names.txt OUTPUT_VARIABLE demangled)
    string(REGEX MATCHALL "[^\n]+" functions "${demangled}")
    # size_t and its kin are "unsigned long" on Linux, "unsigned long long" on
    # Windows.
    list(TRANSFORM functions REPLACE "long long" "long")
    list(REMOVE_DUPLICATES functions)
    list(SORT functions)
  endif()
  set(${out} ${functions} PARENT_SCOPE)
endfunction()

# The classes a platform file defines itself (a d-pointer's Private, say):
# their members are that platform's own, not the pair's shared functions.
function(own_classes source out)
  file(STRINGS ${source} lines REGEX "^[ \t]*(struct|class)[ \t]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*(final[ \t]*)?[:{]")
  set(classes "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*(struct|class)[ \t]+([A-Za-z0-9_:]+).*" "\\2" name "${line}")
    list(APPEND classes ${name})
  endforeach()
  set(${out} ${classes} PARENT_SCOPE)
endfunction()

function(without_members_of classes functions_var)
  set(functions ${${functions_var}})
  foreach(class IN LISTS classes)
    string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" pattern "${class}::")
    list(FILTER functions EXCLUDE REGEX "(^|::)${pattern}")
  endforeach()
  set(${functions_var} ${functions} PARENT_SCOPE)
endfunction()

macro(paxendo_pair unix_source win_source unix_object includes definitions options)
  list(APPEND known_unix ${unix_source})
  list(APPEND known_win ${win_source})
  relative(${win_source} win_name)
  if(NOT EXISTS ${win_source})
    relative(${unix_source} unix_name)
    list(APPEND failures "${unix_name}: no Windows twin ${win_name}")
  else()
    math(EXPR checked "${checked} + 1")
    windows_command(${win_source} "${includes}" "${definitions}" "${options}" command)
    if(MODE STREQUAL "syntax")
      execute_process(COMMAND ${command} -fsyntax-only RESULT_VARIABLE status ERROR_VARIABLE error)
      if(NOT status EQUAL 0)
        list(APPEND failures "${win_name}:\n${error}")
      endif()
    else()
      get_filename_component(stem ${win_source} NAME_WE)
      set(win_object ${WORK_DIR}/${stem}.obj)
      execute_process(COMMAND ${command} -O0 -w -c -o ${win_object}
        RESULT_VARIABLE status ERROR_VARIABLE error)
      if(NOT status EQUAL 0)
        list(APPEND failures "${win_name} does not compile:\n${error}")
      elseif(NOT EXISTS "${unix_object}")
        list(APPEND failures "${win_name}: the Unix object ${unix_object} is not built")
      else()
        defined_functions(${HOST_NM} ${unix_object} unix_functions)
        defined_functions(${NM} ${win_object} win_functions)
        own_classes(${unix_source} unix_classes)
        own_classes(${win_source} win_classes)
        without_members_of("${unix_classes};${win_classes}" unix_functions)
        without_members_of("${unix_classes};${win_classes}" win_functions)
        set(only_unix ${unix_functions})
        set(only_win ${win_functions})
        list(REMOVE_ITEM only_unix ${win_functions} "")
        list(REMOVE_ITEM only_win ${unix_functions} "")
        if(only_unix OR only_win)
          list(JOIN only_unix "\n      " a)
          list(JOIN only_win "\n      " b)
          list(APPEND failures
            "${win_name} and its Unix twin define different functions:\n    only on Unix:\n      ${a}\n    only on Windows:\n      ${b}")
        endif()
      endif()
    endif()
  endif()
endmacro()

include(${PAIRS})

# A platform file outside every pair: a Windows file without a Unix twin in a
# target, or a Unix file that no target builds.
platform_sources(_win.cpp win_sources)
platform_sources(_unix.cpp unix_sources)
foreach(source IN LISTS win_sources)
  if(NOT source IN_LIST known_win)
    relative(${source} name)
    list(APPEND failures "${name}: no Unix twin in any target")
  endif()
endforeach()
foreach(source IN LISTS unix_sources)
  if(NOT source IN_LIST known_unix)
    relative(${source} name)
    list(APPEND failures "${name}: in no target")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Windows sources (${MODE}):\n  ${text}")
endif()
message(STATUS "${checked} Windows sources checked (${MODE})")
