# Cross build for 64-bit IBM Z, big-endian.
set(KORVELIX_ARCH s390x)
set(KORVELIX_TRIPLET s390x-linux-gnu)
set(KORVELIX_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
