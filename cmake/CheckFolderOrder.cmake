# cmake -DSOURCE_DIR=<tree> -DFOLDERS="a;b;c" -P CheckFolderOrder.cmake
#
# Fails when a source of one folder includes a header of a folder listed after
# it: the folders are a one-way stack, each using only those below it.
if(NOT SOURCE_DIR OR NOT FOLDERS)
  message(FATAL_ERROR "SOURCE_DIR and FOLDERS are required")
endif()

set(violations "")
set(checked 0)
foreach(folder IN LISTS FOLDERS)
  list(FIND FOLDERS ${folder} level)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
      list(FIND FOLDERS ${target} targetLevel)
      if(targetLevel GREATER level)
        string(STRIP "${line}" line)
        list(APPEND violations "${source}: ${line} (${target}/ lies above ${folder}/)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes of a folder above the including one:\n  ${text}")
endif()
message(STATUS "${checked} sources include only their own folder and those below it")
