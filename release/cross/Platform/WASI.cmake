# The WebAssembly System Interface as a system CMake knows
# (release/cross/wasi.cmake): its executables are .wasm modules, linked
# statically, with no shared libraries and no run-time search path.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
