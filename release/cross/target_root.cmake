# What every cross toolchain file shares, once it has named in
# KORVELIX_TARGET_ROOT the folder that holds the target's own libraries and
# headers: libraries, headers and packages are looked for there only;
# programs (Python for the black-box suites) on the build machine.
set(CMAKE_FIND_ROOT_PATH ${KORVELIX_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
