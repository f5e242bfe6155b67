# Cross build for 32-bit x86: size_t and long of 32 bits.
set(KORVELIX_ARCH i686)
set(KORVELIX_TRIPLET i686-linux-gnu)
set(KORVELIX_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)

# The x86-64 kernel runs 32-bit x86 programs itself: the static tool runs
# natively, so that the resource-limit cases run on it too. Only the unit
# tests, linked dynamically, need qemu to find the target's libraries.
set(KORVELIX_TOOL_RUNS_NATIVELY ON)
