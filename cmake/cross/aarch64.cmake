# Cross build for 64-bit ARM, whose char is unsigned.
set(KORVELIX_ARCH aarch64)
set(KORVELIX_TRIPLET aarch64-linux-gnu)
set(KORVELIX_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
