# -DKORVELIX_COVERAGE=ON: every target is built for gcov (GCC only), so that
# a run of the tests leaves the .gcda files that .ci/coverage reads with
# gcovr. The tool ends through std::exit, which writes them, so the
# black-box runs count too. Included before the targets are defined, so that
# the options reach all of them.
option(KORVELIX_COVERAGE "Build everything with gcov instrumentation (--coverage)" OFF)
if(NOT KORVELIX_COVERAGE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "KORVELIX_COVERAGE needs GCC: configure with CXX=g++ in a fresh build directory")
endif()

# A dynamic executable, like the other instrumented builds; a normal
# variable shadows the cache entry (policy CMP0077), see Sanitize.cmake.
set(KORVELIX_STATIC OFF)
message(STATUS "KORVELIX_COVERAGE: the korvelix executable is linked dynamically")

# Without optimisation each line and branch in the report is one in the
# source. -fprofile-update=atomic: the counters stay right in GoogleTest's
# threads as well.
add_compile_options(--coverage -O0 -g -fprofile-update=atomic)
add_link_options(--coverage)
