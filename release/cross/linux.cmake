# Cross build for another Linux processor, named by the preset (every Linux
# cross preset is a row of CMakePresets.json):
#   KORVELIX_ARCH                the processor, as the packages are named for it
#   KORVELIX_TRIPLET             Debian's name for the target, of its g++-<triplet>
#   KORVELIX_QEMU                qemu-user's program that runs the target's code
#   KORVELIX_TOOL_RUNS_NATIVELY  ON where the build machine's kernel runs the
#                                static tool itself (i686 on x86-64), so that
#                                only the unit tests go through qemu
# The tool is linked statically and needs nothing of the target at run time;
# the unit tests are linked dynamically (a static GoogleTest makes the linker
# warn about getaddrinfo) and find the target's libraries through qemu's -L.
#
# try_compile's projects read this file again without the cache: the names
# reach them through CMAKE_TRY_COMPILE_PLATFORM_VARIABLES.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVELIX_ARCH KORVELIX_TRIPLET KORVELIX_QEMU)
if(NOT KORVELIX_ARCH OR NOT KORVELIX_TRIPLET OR NOT KORVELIX_QEMU)
  message(FATAL_ERROR "release/cross/linux.cmake needs KORVELIX_ARCH, KORVELIX_TRIPLET and "
                      "KORVELIX_QEMU: configure with a cross preset (cmake --list-presets)")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KORVELIX_ARCH})

set(CMAKE_C_COMPILER ${KORVELIX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVELIX_TRIPLET}-g++)

set(KORVELIX_TARGET_ROOT /usr/${KORVELIX_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/target_root.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVELIX_QEMU} -L /usr/${KORVELIX_TRIPLET})
