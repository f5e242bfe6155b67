# What every cross build for another Linux architecture shares, included by
# the toolchain file of each after it has named:
#   KORVELIX_ARCH     the architecture, as the packages are named for it
#   KORVELIX_TRIPLET  Debian's name for the target, of its g++-<triplet>
#   KORVELIX_QEMU     qemu-user's program that runs the target's code
# The tool is linked statically and needs nothing of the target at run time;
# the unit tests are linked dynamically (a static GoogleTest makes the linker
# warn about getaddrinfo) and find the target's libraries through qemu's -L.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KORVELIX_ARCH})

set(CMAKE_C_COMPILER ${KORVELIX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVELIX_TRIPLET}-g++)

# Libraries and headers of the target only; programs (Python for the
# black-box suites) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KORVELIX_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVELIX_QEMU} -L /usr/${KORVELIX_TRIPLET})
