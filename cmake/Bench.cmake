# Performance: the floor (the least work the default run needs, in C), the
# Google Benchmark micro-benchmark of the command line and number reading,
# the `bench` target that runs bench/run on this build, and the CTest perf
# tests, which compare the release executable with the floor.
#
# Instrumented builds (sanitizers, fuzzing, coverage) measure the
# instrumentation, not the tool: none of this is built there.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR KORVELIX_SANITIZE OR KORVELIX_FUZZ
   OR KORVELIX_COVERAGE)
  return()
endif()

enable_language(C)

# Always static, always optimised, whatever the build type: the floor is the
# reference that the release executable is measured against.
add_executable(korvelix_floor ${PROJECT_SOURCE_DIR}/bench/floor.c)
set_target_properties(korvelix_floor PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
target_compile_options(korvelix_floor PRIVATE -O2)
target_link_options(korvelix_floor PRIVATE -static)

# Debian's libbenchmark-dev; without it there is no micro-benchmark.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(korvelix_microbench
    ${PROJECT_SOURCE_DIR}/bench/number_reading_bench.cpp
    ${PROJECT_SOURCE_DIR}/bench/command_line_bench.cpp)
  target_link_libraries(korvelix_microbench PRIVATE korvelix_core benchmark::benchmark_main)
else()
  message(STATUS "Google Benchmark not found (libbenchmark-dev): no korvelix_microbench")
endif()

# Only the static release executable is what the limits are about.
if(NOT KORVELIX_STATIC OR NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()

add_custom_target(bench
  COMMAND ${PROJECT_SOURCE_DIR}/bench/run --build-dir ${CMAKE_BINARY_DIR} --no-build
  DEPENDS korvelix korvelix_floor
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  USES_TERMINAL)

if(BUILD_TESTING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # Exit status 77: valgrind, strace or GNU time is missing.
  foreach(check floor largest_list number_words)
    add_test(NAME perf_${check}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/perf/test_perf.py ${check}
              $<TARGET_FILE:korvelix> $<TARGET_FILE:korvelix_floor>)
    # Counts of instructions, calls and pages do not depend on the load of
    # the machine: these may run beside other tests.
    set_tests_properties(perf_${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS perf)
  endforeach()
endif()
