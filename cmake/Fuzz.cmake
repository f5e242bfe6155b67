# The libFuzzer targets for everything that reads the command line, built
# with -DKORVELIX_FUZZ=ON (clang only), and a CTest replay of each target's
# checked-in corpus and regression cases.
option(KORVELIX_FUZZ "Build the libFuzzer targets fuzz_number_reading and fuzz_command_line" OFF)
if(NOT KORVELIX_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KORVELIX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# The sanitizer runtimes cannot be linked statically, so the tool is linked
# dynamically in this build, whatever KORVELIX_STATIC said. The targets exist
# by now, so -static is taken off the tool itself; the variable shadows the
# cache entry for anything that reads it later, and the cache is left as the
# user set it.
set(KORVELIX_STATIC OFF)
message(STATUS "KORVELIX_FUZZ: the korvelix executable is linked dynamically")
get_target_property(korvelix_link_options korvelix LINK_OPTIONS)
if(korvelix_link_options)
  list(REMOVE_ITEM korvelix_link_options -static)
  set_property(TARGET korvelix PROPERTY LINK_OPTIONS "${korvelix_link_options}")
endif()

# Undefined behaviour stops the run like a crash, so that libFuzzer keeps
# the input instead of printing a warning and going on.
set(korvelix_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
# The core gets the coverage feedback; whatever links it (the tool, the unit
# tests) needs the sanitizer runtimes.
target_compile_options(korvelix_core PRIVATE -fsanitize=fuzzer-no-link ${korvelix_fuzz_sanitizers})
target_link_options(korvelix_core INTERFACE -fsanitize=address,undefined)

foreach(target number_reading command_line)
  add_executable(fuzz_${target} ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${target}.cpp)
  target_link_libraries(fuzz_${target} PRIVATE korvelix_core)
  target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer ${korvelix_fuzz_sanitizers})
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(BUILD_TESTING)
    # -runs=0 runs every input once and fuzzes nothing; -timeout makes a
    # hang a failure.
    set(inputs ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
    if(EXISTS ${PROJECT_SOURCE_DIR}/fuzz/regressions/${target})
      list(APPEND inputs ${PROJECT_SOURCE_DIR}/fuzz/regressions/${target})
    endif()
    add_test(NAME fuzz_${target}_replay COMMAND fuzz_${target} -runs=0 -timeout=10 ${inputs})
    set_tests_properties(fuzz_${target}_replay PROPERTIES TIMEOUT 300)
  endif()
endforeach()
