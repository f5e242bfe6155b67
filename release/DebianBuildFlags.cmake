# -DKORVELIX_DEBIAN_BUILD_FLAGS=ON (the packages-deb preset): compiled and
# linked with the flags Debian builds its own packages with, every hardening
# feature on, as dpkg-buildflags gives them for this source folder.
if(NOT KORVELIX_DEBIAN_BUILD_FLAGS)
  return()
endif()

find_program(KORVELIX_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KORVELIX_DPKG_BUILDFLAGS)
  korvelix_package_of(dpkg-buildflags package)
  message(FATAL_ERROR "KORVELIX_DEBIAN_BUILD_FLAGS needs dpkg-buildflags, from Debian's ${package}")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${KORVELIX_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# Normal variables in front of the cache's: the flags are added once, at
# every configure.
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
message(STATUS "Debian's build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS}")
