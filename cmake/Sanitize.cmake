# -DKORVELIX_SANITIZE=ON (clang only): every target (the tool, the unit
# tests, GoogleTest itself) is built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and linked dynamically (CMakeLists.txt). Any
# report ends the process at once, so that no test can pass over one; the
# test sanitizer_build checks that the build is instrumented at all.
if(NOT KORVELIX_SANITIZE)
  return()
endif()

# Frame pointers, no tail calls and debug information give the reports
# whole stack traces with file and line, whatever the build type.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -fno-optimize-sibling-calls -g)
add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)

# The symbolizer turns a report's addresses into functions, files and lines.
# Debian's llvm-14 names it llvm-symbolizer-14 on the PATH; the tests find it
# through ASAN_SYMBOLIZER_PATH (tests/CMakeLists.txt).
find_program(KORVELIX_SYMBOLIZER NAMES llvm-symbolizer llvm-symbolizer-14)
if(KORVELIX_SYMBOLIZER)
  set(KORVELIX_SANITIZER_ENVIRONMENT ASAN_SYMBOLIZER_PATH=${KORVELIX_SYMBOLIZER})
else()
  korvelix_package_of(llvm-symbolizer-14 package)
  message(STATUS "No llvm-symbolizer: sanitizer reports will show addresses only "
                 "(Debian's ${package} brings it)")
endif()
