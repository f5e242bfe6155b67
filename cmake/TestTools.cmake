# What the tests need beyond a compiler, CMake and Ninja: GoogleTest for the
# unit tests, Python 3 for the black-box suites, the perf tests and most
# checks. Without them configuring stops, naming Debian's packages for all
# that is missing at once.
set(missing)

find_package(GTest QUIET)
# Debian's googletest package ships the sources only, and a cross build
# compiles them for its own target.
if(NOT GTest_FOUND AND NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  list(APPEND missing libgtest-dev)
endif()

# The tests name the interpreter by its path, not as a target: a cross
# build would run a target under its emulator.
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  list(APPEND missing python3)
endif()

if(missing)
  list(JOIN missing " " packages)
  message(FATAL_ERROR "The tests need GoogleTest and Python 3: apt-get install ${packages}\n"
                      "(or configure with -DBUILD_TESTING=OFF to build the tool alone)")
endif()

if(NOT GTest_FOUND)
  set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with korvelix")
  set(BUILD_GMOCK OFF CACHE BOOL "Build GoogleMock")
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Not the project's code: its warnings and analysis are not the project's.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF CXX_CLANG_TIDY "")
  # GCC 12 warns falsely inside GoogleTest's own string code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(gtest PRIVATE -Wno-restrict)
  endif()
endif()
include(GoogleTest)
