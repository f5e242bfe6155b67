# -DKORVELIX_ANALYSIS=ON: clang-tidy (.clang-tidy, every finding an error)
# runs on each C and C++ source as it is compiled, and the build writes the
# compile commands that the cppcheck test reads (tests/CMakeLists.txt).
# Included before the targets are defined, which take both settings then.
if(NOT KORVELIX_ANALYSIS)
  return()
endif()

set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(KORVELIX_CLANG_TIDY clang-tidy)
if(NOT KORVELIX_CLANG_TIDY)
  korvelix_package_of(clang-tidy package)
  message(FATAL_ERROR "KORVELIX_ANALYSIS needs clang-tidy, from Debian's ${package}")
endif()
set(tidy ${KORVELIX_CLANG_TIDY} --quiet)
set(CMAKE_C_CLANG_TIDY ${tidy})

# A GCC cross compiler's commands (MinGW-w64's) don't tell clang-tidy the
# target, and clang finds that target's C headers but not GCC's own C++
# library headers: both are added here, the headers in the order the
# compiler itself searches them.
if(CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                  OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -E -x c++ -v - INPUT_FILE /dev/null
                  OUTPUT_QUIET ERROR_VARIABLE probe COMMAND_ERROR_IS_FATAL ANY)
  if(NOT probe MATCHES "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} -v lists no include folders")
  endif()
  string(REGEX REPLACE "[ \n]+" ";" folders "${CMAKE_MATCH_1}")
  list(APPEND tidy --extra-arg=--target=${target})
  foreach(folder IN LISTS folders)
    if(folder MATCHES "/include/c\\+\\+")
      cmake_path(NORMAL_PATH folder)
      list(APPEND tidy --extra-arg=-isystem${folder})
    endif()
  endforeach()
endif()
set(CMAKE_CXX_CLANG_TIDY ${tidy})
