# -DKORVELIX_SANITIZE=ON: every target (the tool, the unit tests, GoogleTest
# itself) is built with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang only). Any report ends the process at once, so that no test can
# pass over one. Included before the targets are defined, so that the
# options reach all of them.
option(KORVELIX_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(NOT KORVELIX_SANITIZE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR
    "KORVELIX_SANITIZE needs clang: configure with CC=clang CXX=clang++ in a fresh build directory")
endif()

# The sanitizer runtimes cannot be linked statically. A normal variable
# shadows the cache entry, and option(KORVELIX_STATIC) does nothing while it
# is set (policy CMP0077), so the executable is linked dynamically here
# without changing what the cache holds for later configurations.
set(KORVELIX_STATIC OFF)
message(STATUS "KORVELIX_SANITIZE: the korvelix executable is linked dynamically")

# Frame pointers, no tail calls and debug information give the reports
# whole stack traces with file and line, whatever the build type.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -fno-optimize-sibling-calls -g)
add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
