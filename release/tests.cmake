# What the release wing checks of a build, included by tests/CMakeLists.txt
# (which gives `runner`, the command that runs this build's programs):
# label install, what `cmake --install` puts in place; label hardening, the
# hardening of the shipped executables (release/Hardening.cmake), checked
# where a build makes them. The Windows executable's ASLR, high-entropy
# addresses and DEP are the test windows_dlls's; the packaged executables
# are checked again in their packages (release/checks/packages.py).
set(release_checks ${CMAKE_CURRENT_LIST_DIR}/checks)

# The plain install is the .tar.gz's files on Linux, the .zip's on Windows.
if(WIN32)
  set(plain zip)
else()
  set(plain archive)
endif()
add_test(NAME install_tree
  COMMAND ${Python3_EXECUTABLE} ${release_checks}/install_tree.py --cmake ${CMAKE_COMMAND}
          --build-dir ${CMAKE_BINARY_DIR} --rows ${PROJECT_BINARY_DIR}/packaging/rows.json
          --row ${plain} --runner "${runner}")
set_tests_properties(install_tree PROPERTIES TIMEOUT 120 LABELS install)
if(WIN32)
  add_test(NAME windows_dlls
    COMMAND sh ${release_checks}/windows_dlls.sh ${CMAKE_OBJDUMP}
            $<TARGET_FILE:korvelix> $<TARGET_FILE:korvelix_unit_tests>
            $<TARGET_FILE:korvelix_platform_tests>)
  set_tests_properties(windows_dlls PROPERTIES SKIP_RETURN_CODE 77 LABELS hardening)
endif()

if(NOT KORVELIX_HARDENED)
  return()
endif()

# What every source must be compiled with, said here apart from the build's
# own list, so that a flag dropped there fails here.
set(wanted -fPIE -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  list(APPEND wanted -fcf-protection)
endif()
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  list(APPEND wanted -D_FORTIFY_SOURCE=2)
endif()
add_test(NAME compile_flags
  COMMAND ${Python3_EXECUTABLE} ${release_checks}/compile_flags.py
          ${CMAKE_BINARY_DIR}/compile_commands.json ${PROJECT_SOURCE_DIR} ${wanted})
set(hardening_tests compile_flags)

if(KORVELIX_STATIC)
  # A static PIE where the toolchain links one, and always on x86-64, whose
  # glibc has the start file for it: there a build that falls back to plain
  # static fails this test.
  if(KORVELIX_STATIC_PIE OR CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(static_kind static-pie)
  else()
    set(static_kind static)
  endif()
  add_test(NAME static_hardening
    COMMAND sh ${release_checks}/static_hardening.sh ${CMAKE_READELF} ${CMAKE_OBJDUMP} ${CMAKE_NM} ${static_kind}
            $<TARGET_FILE:korvelix> $<TARGET_FILE:korvelix_core> $<TARGET_FILE:korvelix_platform>
            $<TARGET_OBJECTS:korvelix>)
  list(APPEND hardening_tests static_hardening)
elseif(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME dynamic_hardening
           COMMAND sh ${release_checks}/dynamic_hardening.sh $<TARGET_FILE:korvelix>)
  list(APPEND hardening_tests dynamic_hardening)
endif()
set_tests_properties(${hardening_tests} PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS hardening)
