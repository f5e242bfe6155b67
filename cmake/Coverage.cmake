# -DKORVELIX_COVERAGE=ON: every target is built for gcov (GCC only) and
# linked dynamically (CMakeLists.txt), and the test coverage_report prints
# the line and branch coverage of the tool's code once every other test has
# run (tests/CMakeLists.txt). The tool ends through std::exit, which writes
# its counts, so the black-box runs count too.
if(NOT KORVELIX_COVERAGE)
  return()
endif()

# Without optimisation each line and branch in the report is one in the
# source. -fprofile-update=atomic: the counters stay right in GoogleTest's
# threads as well.
add_compile_options(--coverage -O0 -g -fprofile-update=atomic)
add_link_options(--coverage)
