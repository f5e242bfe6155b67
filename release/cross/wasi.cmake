# Cross-compiling for WebAssembly (wasm32-wasi) with Debian's clang 19,
# wasi-libc and libc++ for wasm32; the tool, korvelix.wasm, runs under
# Node.js through the npm package's launcher (wasm/node/).
#
# CMake 3.25 knows no WASI system: the small module in Platform/ beside this
# file names it, so that CMake neither warns "System is unknown" nor leaves
# the executables' .wasm suffix off.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The archiver that reads the LLVM bitcode of an optimised-across-files
# build; the host's ar cannot index it.
set(CMAKE_AR llvm-ar-19 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-19 CACHE FILEPATH "")

# Debian's libc++ for wasm32 comes without the exception runtime; the tool
# throws nothing.
set(CMAKE_C_FLAGS_INIT -fno-exceptions)
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# A module that starts with nothing but the exit status of its main: no
# symbol names to carry.
set(CMAKE_EXE_LINKER_FLAGS_INIT -Wl,--strip-all)

# wasi-libc's headers and libraries lie in Debian's multiarch folders of
# /usr, which clang searches for this target by itself.
set(KORVELIX_TARGET_ROOT /usr/lib/wasm32-wasi)
include(${CMAKE_CURRENT_LIST_DIR}/target_root.cmake)

# CTest and the black-box suites run korvelix.wasm through the launcher
# that the npm package carries, with Node.js (wasm/node/run_module.js).
cmake_path(SET KORVELIX_NODE_RUNNER NORMALIZE
           ${CMAKE_CURRENT_LIST_DIR}/../../wasm/node/run_module.js)
set(CMAKE_CROSSCOMPILING_EMULATOR node ${KORVELIX_NODE_RUNNER})
