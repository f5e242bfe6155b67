# Install rules and packages.
#
#   cmake --install BUILD --prefix P   P/bin/korvelix, P/share/man/man1/korvelix.1,
#                                      P/share/doc/korvelix/{README.md,LICENSE}
#   cpack (static build, the default)  korvelix-VERSION-Linux-ARCH.tar.gz, the same files
#   cpack (-DKORVELIX_STATIC=OFF)      korvelix_VERSION_ARCH.deb
#   cpack (Windows build)              korvelix-VERSION-win64.zip: korvelix.exe,
#                                      README.md, LICENSE
#
# Each generator packs its own set of install components (chosen at cpack
# time, below). A Debian package wants its manual page and changelog
# compressed with gzip -9n and a copyright file in place of LICENSE; those
# files form the component "debian", which is left out of a plain install
# and out of the archives, so `cmake --install` gives the page as it stands.

include(GNUInstallDirs)

# The address is a placeholder until the project has a real one.
set(KORVELIX_MAINTAINER "KORVELIX developers <developers@korvelix.example.org>")

# Directories made by an install are to be 755, as a package's must be. An
# install makes them with mkdir, which the umask still cuts (077 gives
# drwx------), so cpack sets every directory it is about to pack to this
# once more (KorvelixCPackDirectories.cmake, below).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # A Windows user unpacks the .zip and finds the program beside its README.
  set(KORVELIX_INSTALL_BINDIR .)
  set(KORVELIX_INSTALL_DOCDIR .)
else()
  set(KORVELIX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(KORVELIX_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS korvelix RUNTIME DESTINATION ${KORVELIX_INSTALL_BINDIR} COMPONENT program)
install(FILES README.md DESTINATION ${KORVELIX_INSTALL_DOCDIR} COMPONENT readme)
install(FILES LICENSE DESTINATION ${KORVELIX_INSTALL_DOCDIR} COMPONENT licence)

if(WIN32)
  set(KORVELIX_ARCHIVE_COMPONENTS program readme licence)
else()
  set(KORVELIX_ARCHIVE_COMPONENTS program readme licence manual)
  install(FILES doc/korvelix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
endif()

# The Debian package's own files, made where a .deb can be: in a dynamic
# Linux build. Lintian wants the page and the changelog compressed at the
# highest level, without a name or time in the header.
if(NOT WIN32 AND NOT KORVELIX_STATIC)
  find_program(KORVELIX_GZIP gzip REQUIRED)
  set(debian_dir ${PROJECT_BINARY_DIR}/debian)
  set(debian_files)
  foreach(source doc/korvelix.1 doc/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(
      OUTPUT ${debian_dir}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${debian_dir}/${name}
      COMMAND ${KORVELIX_GZIP} -9nf ${debian_dir}/${name}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      COMMENT "Compressing ${source} for the Debian package"
      VERBATIM)
    list(APPEND debian_files ${debian_dir}/${name}.gz)
  endforeach()
  add_custom_target(korvelix_debian_files ALL DEPENDS ${debian_files})

  # The copyright file in Debian's machine-readable form, its licence text
  # taken from LICENSE, so that the two never differ.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
  if(NOT licence_text MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission is hereby granted.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE: no MIT licence with a copyright line")
  endif()
  set(copyright_holders "${CMAKE_MATCH_1}")
  # Every line of the licence indented by one blank; an empty line is " .".
  string(REPLACE "\n\n" "\n.\n" licence_body "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " licence_body " ${licence_body}")
  file(CONFIGURE OUTPUT ${debian_dir}/copyright CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@
Upstream-Contact: @KORVELIX_MAINTAINER@

Files: *
Copyright: @copyright_holders@
License: Expat
@licence_body@
]] @ONLY)

  install(FILES ${debian_dir}/korvelix.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# --- CPack -----------------------------------------------------------------

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORVELIX developers")
set(CPACK_PACKAGE_CONTACT ${KORVELIX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generator of FILTER statement lists for testing QIRO routers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "korvelix writes a list of up to 1000 FILTER statements for an interface of\n"
    "a QIRO router, so that the router can be tested with a large number of\n"
    "filters. The list is meant to be redirected into a file and included in\n"
    "the router's control file, QIRO.CTL.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# Beside each package, <package>.sha256, for `sha256sum -c`.
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
else()
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVELIX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# What `cpack` makes when no -G is given: the package that this build can
# carry, KORVELIX_PACKAGE, made by the target KORVELIX_PACKAGE_TARGET (below)
# and checked by the tests labelled package once it is made. Lintian rejects
# a statically linked program in a Debian package, and the archives carry
# the static one, which runs on any Linux. The instrumented builds make none
# worth checking.
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(KORVELIX_PACKAGE_TARGET package_zip)
  set(KORVELIX_PACKAGE ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.zip)
elseif(KORVELIX_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(KORVELIX_PACKAGE_TARGET package_archive)
  set(KORVELIX_PACKAGE ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.tar.gz)
else()
  set(CPACK_GENERATOR DEB)
  set(KORVELIX_PACKAGE_TARGET package_deb)
  # Debian's name for the machine, as dpkg gives it: amd64 for x86_64.
  find_program(KORVELIX_DPKG dpkg)
  if(KORVELIX_DPKG)
    execute_process(COMMAND ${KORVELIX_DPKG} --print-architecture
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(CPACK_DEBIAN_FILE_NAME
        ${PROJECT_NAME}_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
    set(KORVELIX_PACKAGE ${PROJECT_BINARY_DIR}/${CPACK_DEBIAN_FILE_NAME})
  endif()
endif()
if(KORVELIX_SANITIZE OR KORVELIX_FUZZ OR KORVELIX_COVERAGE)
  unset(KORVELIX_PACKAGE)
endif()
# include(CPack) takes CPACK_GENERATOR over as a loop variable of its own.
set(KORVELIX_PACKAGE_GENERATOR ${CPACK_GENERATOR})

# Read by cpack once for each generator, with CPACK_GENERATOR naming it; the
# CPACK_KORVELIX_ values reach it through CPackConfig.cmake.
set(CPACK_KORVELIX_STATIC ${KORVELIX_STATIC})
set(CPACK_KORVELIX_ARCHIVE_COMPONENTS ${KORVELIX_ARCHIVE_COMPONENTS})
set(CPACK_KORVELIX_CHANGELOG ${PROJECT_SOURCE_DIR}/doc/changelog)
set(CPACK_KORVELIX_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/KorvelixCPackOptions.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/KorvelixCPackDirectories.cmake)
file(CONFIGURE OUTPUT ${CPACK_PRE_BUILD_SCRIPTS} CONTENT [[
# Written by cmake/Packaging.cmake: run by cpack between installing a
# package's files and packing them. Whatever the umask, every directory is
# packed readable by all, so that a strict umask gives the same bytes.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(directories "${CPACK_TEMPORARY_DIRECTORY}")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND directories "${entry}")
  endif()
endforeach()
file(CHMOD ${directories} DIRECTORY_PERMISSIONS @CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS@)
]] @ONLY)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [[
# Written by cmake/Packaging.cmake: what each generator packs.
# Every date in a package is the build's SOURCE_DATE_EPOCH, in UTC, since a
# .zip stores local times (cmake/Reproducible.cmake).
set(ENV{SOURCE_DATE_EPOCH} @KORVELIX_SOURCE_DATE_EPOCH@)
set(ENV{TZ} UTC)
if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_KORVELIX_STATIC)
    message(FATAL_ERROR "The Debian package is made from a build configured "
                        "with -DKORVELIX_STATIC=OFF; this build links statically.")
  endif()
  file(STRINGS "${CPACK_KORVELIX_CHANGELOG}" latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "${CPACK_KORVELIX_CHANGELOG}: the latest entry is not "
                        "for version ${CPACK_PACKAGE_VERSION}: ${latest}")
  endif()
  set(components program readme debian)
else()
  if(NOT CPACK_KORVELIX_STATIC)
    message(FATAL_ERROR "The ${CPACK_GENERATOR} archive carries the static "
                        "executable; this build was configured with -DKORVELIX_STATIC=OFF.")
  endif()
  set(components ${CPACK_KORVELIX_ARCHIVE_COMPONENTS})
endif()
# One package, its files installed component by component into one tree.
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(component IN LISTS components)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS
       "${CPACK_KORVELIX_BINARY_DIR}" "${CPACK_PACKAGE_NAME}" ${component} /)
endforeach()
]] @ONLY)

include(CPack)

# korvelix_package_target(NAME GENERATOR): the target NAME makes this
# build's package with cpack's GENERATOR, under umask 022 whatever the
# caller's. CPack takes the modes of a .deb's own members (debian-binary,
# control.tar.gz, data.tar.gz) from the files it has just written, so a
# strict umask would give other bytes; every folder inside a package is
# set apart from the umask (KorvelixCPackDirectories.cmake). The package
# presets build these targets rather than `package`.
function(korvelix_package_target name generator)
  add_custom_target(${name}
    COMMAND sh -c "umask 022 && exec \"$0\" \"$@\"" ${CMAKE_CPACK_COMMAND} -G ${generator}
            --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Making the ${generator} package"
    VERBATIM)
  # What the packages hold that the build makes.
  add_dependencies(${name} korvelix)
  if(TARGET korvelix_debian_files)
    add_dependencies(${name} korvelix_debian_files)
  endif()
endfunction()
korvelix_package_target(${KORVELIX_PACKAGE_TARGET} ${KORVELIX_PACKAGE_GENERATOR})
