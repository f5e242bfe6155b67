# Cross build for 32-bit ARM with hardware floating point, unsigned char.
set(KORVELIX_ARCH armhf)
set(KORVELIX_TRIPLET arm-linux-gnueabihf)
set(KORVELIX_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
