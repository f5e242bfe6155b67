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

set(KORVELIX_TARGET_ROOT /usr/${KORVELIX_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/target_root.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVELIX_QEMU} -L /usr/${KORVELIX_TRIPLET})
