# What the tests need beyond a compiler, CMake and Ninja: GoogleTest for the
# unit tests, Python 3 for the black-box suites, the perf tests and most
# checks. Without them configuring stops (a preset's configure has named
# their packages already: cmake/Needs.cmake).
set(missing)

# The WebAssembly build has no unit tests (tests/CMakeLists.txt).
if(WASI)
  set(GTest_FOUND ON)
else()
  find_package(GTest QUIET)
endif()
# Debian's googletest package ships the sources only, and a cross build
# compiles them for its own target.
if(NOT GTest_FOUND AND NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  list(APPEND missing GoogleTest)
endif()

# The tests name the interpreter by its path, not as a target: a cross
# build would run a target under its emulator.
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  korvelix_package_of(python3 package)
  list(APPEND missing "Python 3 (${package})")
endif()

if(missing)
  list(JOIN missing " and " missing)
  message(FATAL_ERROR "The tests need ${missing} (bash tools/install-needs default installs "
                      "them), or a configure with -DBUILD_TESTING=OFF builds the tool alone")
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
