# Cross-compiling for 64-bit Windows with Debian's MinGW-w64; the built
# programs, the tool and its unit tests, run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX-threads flavour: GoogleTest needs std::mutex, which the win32
# flavour's C++ library lacks.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(KORVELIX_TARGET_ROOT /usr/x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/target_root.cmake)

# Every executable, the unit tests' too, carries its C and C++ runtime and
# the threads library inside, so it needs no DLL beyond the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test discovery and CTest run the .exe files under Wine, through the tests'
# script that keeps Wine's start from failing by chance.
cmake_path(SET KORVELIX_WINE NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../../tests/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVELIX_WINE})
