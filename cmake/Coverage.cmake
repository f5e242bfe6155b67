# -DKORVELIX_COVERAGE=ON: every target is built to count what runs, and
# linked dynamically (CMakeLists.txt); the test coverage_report prints the
# coverage of the tool's own code once every other test has run
# (tests/CMakeLists.txt), as the workflow's last step, which shows it. The
# tool ends through std::exit, which writes its counts, so the black-box
# runs count too.
#   clang, on Linux      source-based coverage with MC/DC: lines, branches
#                        and conditions, reported by llvm-cov
#                        (tests/checks/coverage.py)
#   GCC, MinGW-w64's     gcov: lines and branches, reported by gcovr
#                        (tests/checks/coverage.py as well)
# Without optimisation each line and branch in the report is one in the
# source.
if(NOT KORVELIX_COVERAGE)
  return()
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 18)
    message(FATAL_ERROR "KORVELIX_COVERAGE needs clang 18 or later, for -fcoverage-mcdc "
                        "(the coverage preset takes clang++-19)")
  endif()
  add_compile_options(-fprofile-instr-generate -fcoverage-mapping -fcoverage-mcdc -O0 -g)
  add_link_options(-fprofile-instr-generate)
  # Each process's counts in a file of its own, named by its test (<test>,
  # which tests/CMakeLists.txt fills in) and its process id.
  set(KORVELIX_PROFILE_OF_TEST
      LLVM_PROFILE_FILE=${CMAKE_BINARY_DIR}/profiles/<test>.%p.profraw)
  # The LLVM tools of the compiler's own version read its counts.
  string(REGEX MATCH "^[0-9]+" major ${CMAKE_CXX_COMPILER_VERSION})
  foreach(tool llvm-profdata llvm-cov)
    string(TOUPPER ${tool} name)
    string(REPLACE "-" "_" name ${name})
    find_program(KORVELIX_${name} NAMES ${tool}-${major} ${tool} REQUIRED)
  endforeach()
else()
  # -fprofile-update=atomic: the counters stay right in GoogleTest's
  # threads as well.
  add_compile_options(--coverage -O0 -g -fprofile-update=atomic)
  add_link_options(--coverage)
  # The compiler's own gcov reads its counts: x86_64-w64-mingw32-gcov-posix
  # beside x86_64-w64-mingw32-g++-posix.
  get_filename_component(compiler ${CMAKE_CXX_COMPILER} NAME)
  string(REPLACE "g++" "gcov" gcov ${compiler})
  find_program(KORVELIX_GCOV NAMES ${gcov} REQUIRED)
  # The counts of each test's processes in a folder of their own, named by
  # the test (<test>, which tests/CMakeLists.txt fills in), which the
  # report adds up.
  set(KORVELIX_PROFILE_OF_TEST GCOV_PREFIX=${CMAKE_BINARY_DIR}/profiles/<test>)
endif()
