# Install rules and packages.
#
#   cmake --install BUILD --prefix P   P/bin/korvelix, P/share/man/man1/korvelix.1,
#                                      P/share/doc/korvelix/{README.md,LICENSE}
#   target package_archive             korvelix-VERSION-Linux-ARCH.tar.gz, the same files
#     (a static Linux build)
#   target package_rpm                 korvelix-VERSION-1.ARCH.rpm: /usr/bin/korvelix,
#     (a static native Linux build)    the page, README.md, LICENSE as %license
#   target package_deb                 korvelix_VERSION_ARCH.deb
#     (-DKORVELIX_STATIC=OFF)
#   target package_zip                 korvelix-VERSION-win64.zip: korvelix.exe,
#     (a Windows build)                README.md, LICENSE
#
# Each generator packs its own set of install components (chosen at cpack
# time, below). A Debian package wants its manual page and changelog
# compressed with gzip -9n and a copyright file in place of LICENSE; those
# files form the component "debian", which is left out of a plain install
# and out of the archives, so `cmake --install` gives the page as it stands.
# The .rpm's compressed page and its licence form the component "rpm" in the
# same way.

include(GNUInstallDirs)

# The address is a placeholder until the project has a real one.
set(KORVELIX_MAINTAINER "KORVELIX developers <developers@korvelix.example.org>")

# The .rpm carries the static executable and is made for the machine that
# builds it, whose architecture rpmbuild names it after.
if(KORVELIX_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  set(KORVELIX_RPM ON)
  set(KORVELIX_RPM_RELEASE 1)
  string(CONCAT KORVELIX_RPM_PACKAGE ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}
                -${KORVELIX_RPM_RELEASE}.${CMAKE_SYSTEM_PROCESSOR}.rpm)
else()
  set(KORVELIX_RPM OFF)
endif()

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

# Copies each source file into FOLDER and compresses it there at the highest
# level, without a name or time in the header (gzip -9n), as lintian and
# rpmlint want a package's manual page and changelog; the .gz files are
# added to the list named FILES.
function(korvelix_compress package folder files)
  find_program(KORVELIX_GZIP gzip REQUIRED)
  set(compressed ${${files}})
  foreach(source IN LISTS ARGN)
    get_filename_component(name ${source} NAME)
    add_custom_command(
      OUTPUT ${folder}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${folder}/${name}
      COMMAND ${KORVELIX_GZIP} -9nf ${folder}/${name}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      COMMENT "Compressing ${source} for the ${package} package"
      VERBATIM)
    list(APPEND compressed ${folder}/${name}.gz)
  endforeach()
  set(${files} ${compressed} PARENT_SCOPE)
endfunction()

# Writes OUTPUT, the %changelog of an RPM package, from the Debian changelog
# DEBIAN_CHANGELOG, so that the two never differ: each entry's date, author
# and version (with RELEASE, the package's release, appended) in RPM's
# header line, its items as RPM's "- " items.
function(korvelix_rpm_changelog debian_changelog release output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
  file(READ ${debian_changelog} rest)
  set(entries)
  while(rest MATCHES "^([^ \n]+) \\(([^)\n]+)\\)[^\n]*\n(.*)$")
    set(version ${CMAKE_MATCH_2})
    set(rest "${CMAKE_MATCH_3}")
    string(FIND "${rest}" "\n -- " end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${debian_changelog}: the entry for ${version} has no \" -- \" line")
    endif()
    string(SUBSTRING "${rest}" 0 ${end} changes)
    math(EXPR end "${end} + 5")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    # " -- Author <address>  Tue, 22 Dec 2026 12:00:00 +0000"
    string(CONCAT trailer "^([^\n]*[^ \n])  ([A-Z][a-z][a-z]), ([0-9][0-9]?) ([A-Z][a-z][a-z]) "
                          "([0-9][0-9][0-9][0-9]) [0-9:]+ [-+][0-9]+\n*(.*)$")
    if(NOT rest MATCHES "${trailer}")
      message(FATAL_ERROR "${debian_changelog}: the entry for ${version} has no author and date")
    endif()
    # "* Tue Dec 22 2026 Author <address> - VERSION-RELEASE"
    set(header "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}")
    string(APPEND header " ${CMAKE_MATCH_1} - ${version}-${release}")
    set(rest "${CMAKE_MATCH_6}")
    # "  * item" and its lines "    more" become "- item" and "  more"; rpm
    # would expand a % as a macro.
    string(STRIP "${changes}" changes)
    string(REPLACE "\n  " "\n" changes "\n  ${changes}")
    string(REPLACE "\n* " "\n- " changes "${changes}")
    string(REPLACE "%" "%%" changes "${changes}")
    string(APPEND entries "${header}${changes}\n\n")
  endwhile()
  if(NOT entries OR NOT rest STREQUAL "")
    message(FATAL_ERROR "${debian_changelog}: not a Debian changelog from its start to its end")
  endif()
  string(STRIP "${entries}" entries)
  file(WRITE ${output} "${entries}\n")
endfunction()

# The Debian package's own files, made where a .deb can be: in a dynamic
# Linux build.
if(NOT WIN32 AND NOT KORVELIX_STATIC)
  set(debian_dir ${PROJECT_BINARY_DIR}/debian)
  set(debian_files)
  korvelix_compress(Debian ${debian_dir} debian_files doc/korvelix.1 doc/changelog)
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

# The RPM package's own files, made where the .rpm can be (KORVELIX_RPM: a
# static Linux build for this machine). Debian's rpmbuild leaves the page as
# it is (its brp-compress is written for bash and runs under dash), so it is
# compressed here. The licence goes where Fedora keeps licences.
if(KORVELIX_RPM)
  set(rpm_dir ${PROJECT_BINARY_DIR}/rpm)
  set(rpm_files)
  korvelix_compress(RPM ${rpm_dir} rpm_files doc/korvelix.1)
  add_custom_target(korvelix_rpm_files ALL DEPENDS ${rpm_files})
  install(FILES ${rpm_dir}/korvelix.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT rpm EXCLUDE_FROM_ALL)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}
          COMPONENT rpm EXCLUDE_FROM_ALL)
  korvelix_rpm_changelog(${PROJECT_SOURCE_DIR}/doc/changelog ${KORVELIX_RPM_RELEASE}
                         ${rpm_dir}/changelog)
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

# The .rpm (the target package_rpm, below), for Fedora and RHEL.
if(KORVELIX_RPM)
  set(CPACK_RPM_PACKAGE_RELEASE ${KORVELIX_RPM_RELEASE})
  # SPDX's name for LICENSE's licence, as Fedora writes licences.
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  # RPM's summary is a capitalised phrase, Debian's a lower-case one.
  string(SUBSTRING ${CPACK_PACKAGE_DESCRIPTION_SUMMARY} 0 1 first)
  string(SUBSTRING ${CPACK_PACKAGE_DESCRIPTION_SUMMARY} 1 -1 others)
  string(TOUPPER ${first} first)
  set(CPACK_RPM_PACKAGE_SUMMARY "${first}${others}")
  # Else CPack's generic text.
  set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  # Fedora has stopped using groups, but rpmlint wants one (and takes rpm's
  # "Unspecified" for none): RPM's old group of network tools, as Debian's
  # section net, not CPack's "unknown".
  set(CPACK_RPM_PACKAGE_GROUP Applications/Internet)
  set(CPACK_RPM_CHANGELOG_FILE ${rpm_dir}/changelog)
  set(CPACK_RPM_COMPRESSION_TYPE gzip)
  # rpmbuild's name for it, korvelix-VERSION-RELEASE.ARCH.rpm, not CPack's.
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  # Marked as a licence (README.md and the page are marked as documentation
  # by the folders they are in).
  set(CPACK_RPM_USER_FILELIST
      "%license /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}/LICENSE")
  # It owns its own folders only; the others are the system's (Fedora's
  # filesystem package).
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1
      /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses)
  # The same bytes from any folder, at any time and on any host (with
  # SOURCE_DATE_EPOCH in cpack's environment, below, and the folders' modes
  # set before cpack packs): the build time SOURCE_DATE_EPOCH, a fixed host
  # name.
  string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
      "%define packager ${KORVELIX_MAINTAINER}\n"
      "%define use_source_date_epoch_as_buildtime 1\n"
      "%define _buildhost reproducible\n"
      # In place of rpm's scripts after %install (CPack has stripped the
      # executable; they would strip its .comment section too, so that it
      # differed from the .tar.gz's, and fail to compress the page anyway):
      # every file's date SOURCE_DATE_EPOCH. rpm's
      # clamp_mtime_to_source_date_epoch only takes later dates back to it:
      # README.md from a checkout older than the last commit kept its own.
      "%define __os_install_post find %{buildroot} -exec touch -h -d @$SOURCE_DATE_EPOCH {} +\n"
      # No /usr/lib/.build-id links: they are for a debuginfo package, and
      # there is none (CPack gives rpmbuild no build folder to make one
      # in).
      "%define _build_id_links none\n"
      # rpm takes a static PIE's GNU_HASH section for a need of the dynamic
      # loader, which it does without.
      "%global __requires_exclude ^rtld[(]GNU_HASH[)]$\n")
endif()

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
set(CPACK_KORVELIX_RPM ${KORVELIX_RPM})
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
# The .deb and the .rpm carry doc/changelog (the .rpm's made from it): its
# latest entry must be this version's.
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  file(STRINGS "${CPACK_KORVELIX_CHANGELOG}" latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "${CPACK_KORVELIX_CHANGELOG}: the latest entry is not "
                        "for version ${CPACK_PACKAGE_VERSION}: ${latest}")
  endif()
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_KORVELIX_STATIC)
    message(FATAL_ERROR "The Debian package is made from a build configured "
                        "with -DKORVELIX_STATIC=OFF; this build links statically.")
  endif()
  set(components program readme debian)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  if(NOT CPACK_KORVELIX_RPM)
    message(FATAL_ERROR "The .rpm is made from a static Linux build for this "
                        "machine, with the target package_rpm.")
  endif()
  find_program(rpmbuild rpmbuild)
  if(NOT rpmbuild)
    message(FATAL_ERROR "The .rpm needs rpmbuild (tools/needs.txt names its package)")
  endif()
  # Installed where its file list says: the man page and the licence would
  # not be found elsewhere.
  set(CPACK_PACKAGE_RELOCATABLE OFF)
  set(components program readme rpm)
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
# build's package with cpack's GENERATOR (cmake/cpack.sh), under umask 022
# whatever the caller's. CPack takes the modes of a .deb's own members
# (debian-binary, control.tar.gz, data.tar.gz) from the files it has just
# written, so a strict umask would give other bytes; every folder inside a
# package is set apart from the umask (KorvelixCPackDirectories.cmake). The
# package presets build these targets rather than `package`.
function(korvelix_package_target name generator)
  add_custom_target(${name}
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/cpack.sh ${CMAKE_CPACK_COMMAND} ${generator}
            ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Making the ${generator} package"
    VERBATIM)
  # What the packages hold that the build makes.
  add_dependencies(${name} korvelix)
  foreach(files korvelix_debian_files korvelix_rpm_files)
    if(TARGET ${files})
      add_dependencies(${name} ${files})
    endif()
  endforeach()
endfunction()
korvelix_package_target(${KORVELIX_PACKAGE_TARGET} ${KORVELIX_PACKAGE_GENERATOR})
# The .rpm by a step of its own, so that no other package needs rpmbuild.
if(KORVELIX_RPM)
  korvelix_package_target(package_rpm RPM)
endif()
