# Install rules and packages, made from the package rows
# (as release/Packages.cmake reads them): what each package holds and what
# it is named.
#
#   cmake --install BUILD --prefix P   the files of the .tar.gz (Linux) or
#                                      the .zip (Windows), without their folder
#   target package_<format>            the package of each row whose presets
#                                      name this tree's (KORVELIX_PRESET); made
#                                      again only when what it holds has
#                                      changed
#
# Each row's files are one install component, named after its format, and
# cpack packs that component alone. The components of the .deb and the .rpm
# are left out of a plain install. Their own files (a compressed page and
# changelog, the copyright file) are made only by the package's target, so a
# build of the tool alone makes none of them. A row without a generator is
# an artefact that CPack does not make: its tree's own target
# package_<format> makes it.
#
# The rows as read for this tree are written to packaging/rows.json (the
# install check's, and the packages preset's, which gathers each package by
# its row there); with BUILD_TESTING, as read for x86-64, to
# packaging/rows-x86_64.json (KORVELIX_ROWS_X86_64: the names the README
# gives).

include(${CMAKE_CURRENT_LIST_DIR}/Packages.cmake)
korvelix_read_packages(rows ${CMAKE_SYSTEM_PROCESSOR})
korvelix_write_packages("${rows}" ${PROJECT_BINARY_DIR}/packaging/rows.json)
if(BUILD_TESTING)
  korvelix_read_packages(rows_x86_64 x86_64)
  set(KORVELIX_ROWS_X86_64 ${PROJECT_BINARY_DIR}/packaging/rows-x86_64.json)
  korvelix_write_packages("${rows_x86_64}" ${KORVELIX_ROWS_X86_64})
endif()
string(JSON KORVELIX_MAINTAINER GET "${rows}" maintainer)
string(JSON summary GET "${rows}" summary)
string(JSON description GET "${rows}" description)

# Directories made by an install are to be 755, as a package's must be. An
# install makes them with mkdir, which the umask still cuts (077 gives
# drwx------), so cpack sets every directory it is about to pack to this
# once more (KorvelixCPackDirectories.cmake, below).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Copies SOURCE into FOLDER and compresses it there at the highest level,
# without a name or time in the header (gzip -9n), as lintian and rpmlint
# want a package's manual page and changelog; OUT: the .gz file.
function(korvelix_compress source folder out)
  find_program(KORVELIX_GZIP gzip REQUIRED)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${folder}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
    COMMAND ${KORVELIX_GZIP} -9nf ${folder}/${name}
    DEPENDS ${source}
    VERBATIM)
  set(${out} ${folder}/${name}.gz PARENT_SCOPE)
endfunction()

# Writes OUTPUT, the copyright file of a Debian package in Debian's
# machine-readable form, its licence text taken from LICENSE, so that the
# two never differ.
function(korvelix_debian_copyright output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
  if(NOT licence_text MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission is hereby granted.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE: no MIT licence with a copyright line")
  endif()
  set(copyright_holders "${CMAKE_MATCH_1}")
  # Every line of the licence indented by one blank; an empty line is " .".
  string(REPLACE "\n\n" "\n.\n" licence_body "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " licence_body " ${licence_body}")
  file(CONFIGURE OUTPUT ${output} CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@
Upstream-Contact: @KORVELIX_MAINTAINER@

Files: *
Copyright: @copyright_holders@
License: Expat
@licence_body@
]] @ONLY)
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

# The install rules of row INDEX, in the component named after its format;
# OUT: the files that the build makes for it.
function(korvelix_package_rules index excluded out)
  string(JSON format GET "${rows}" packages ${index} format)
  string(JSON root_folder GET "${rows}" packages ${index} folder)
  string(JSON count LENGTH "${rows}" packages ${index} holds)
  set(folder ${PROJECT_BINARY_DIR}/packaging/${format})
  set(made)
  math(EXPR last "${count} - 1")
  foreach(member RANGE ${last})
    string(JSON path MEMBER "${rows}" packages ${index} holds ${member})
    string(JSON kind GET "${rows}" packages ${index} holds ${path})
    # Relative to the package's root: its folder, or /usr for a system's.
    string(REGEX REPLACE "^(${root_folder}/|/usr/)" "" path "${path}")
    get_filename_component(destination "${path}" DIRECTORY)
    if(NOT destination)
      set(destination .)
    endif()
    get_filename_component(name "${path}" NAME)
    string(REGEX REPLACE ", compressed$" "" source_kind "${kind}")
    if(source_kind STREQUAL "program")
      if(NOT name STREQUAL "korvelix${CMAKE_EXECUTABLE_SUFFIX}")
        message(FATAL_ERROR "${KORVELIX_PACKAGE_ROWS}: the ${format} holds the program as ${name}")
      endif()
      install(TARGETS korvelix RUNTIME DESTINATION ${destination} COMPONENT ${format} ${excluded})
      continue()
    elseif(source_kind STREQUAL "manual page")
      set(source ${PROJECT_SOURCE_DIR}/doc/korvelix.1)
    elseif(source_kind STREQUAL "readme")
      set(source ${PROJECT_SOURCE_DIR}/README.md)
    elseif(source_kind STREQUAL "licence")
      set(source ${PROJECT_SOURCE_DIR}/LICENSE)
    elseif(source_kind STREQUAL "changelog")
      set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/changelog)
    elseif(source_kind STREQUAL "copyright")
      set(source ${folder}/copyright)
      korvelix_debian_copyright(${source})
    else()
      message(FATAL_ERROR "${KORVELIX_PACKAGE_ROWS}: no such kind of member: ${kind}")
    endif()
    if(NOT kind STREQUAL source_kind)
      korvelix_compress(${source} ${folder} source)
      list(APPEND made ${source})
    endif()
    get_filename_component(source_name ${source} NAME)
    if(NOT source_name STREQUAL name)
      message(FATAL_ERROR "${KORVELIX_PACKAGE_ROWS}: ${path} is made from ${source_name}")
    endif()
    install(FILES ${source} DESTINATION ${destination} COMPONENT ${format} ${excluded})
  endforeach()
  set(${out} ${made} PARENT_SCOPE)
endfunction()

# The rows this tree installs and makes. The plain install is the .tar.gz's
# files on Linux, the .zip's on Windows.
if(WIN32)
  set(plain zip)
else()
  set(plain archive)
endif()
string(JSON count LENGTH "${rows}" packages)
math(EXPR last "${count} - 1")
set(made_here)
foreach(index RANGE ${last})
  string(JSON format GET "${rows}" packages ${index} format)
  string(JSON generator ERROR_VARIABLE not_cpack GET "${rows}" packages ${index} generator)
  if(not_cpack)
    continue()
  endif()
  string(JSON presets GET "${rows}" packages ${index} presets)
  string(FIND "${presets}" "\"${KORVELIX_PRESET}\"" named)
  set(made OFF)
  if(NOT named EQUAL -1 AND NOT (KORVELIX_SANITIZE OR KORVELIX_FUZZ OR KORVELIX_COVERAGE))
    set(made ON)
    list(APPEND made_here ${index})
  endif()
  if(format STREQUAL plain)
    korvelix_package_rules(${index} "" files_${format})
  elseif(made)
    korvelix_package_rules(${index} EXCLUDE_FROM_ALL files_${format})
  endif()
endforeach()

# --- CPack -----------------------------------------------------------------

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORVELIX developers")
set(CPACK_PACKAGE_CONTACT ${KORVELIX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${summary})
set(CPACK_PACKAGE_DESCRIPTION ${description})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVELIX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The .rpm, for Fedora and RHEL.
# SPDX's name for LICENSE's licence, as Fedora writes licences.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# RPM's summary is a capitalised phrase, Debian's a lower-case one.
string(SUBSTRING ${summary} 0 1 first)
string(SUBSTRING ${summary} 1 -1 others)
string(TOUPPER ${first} first)
set(CPACK_RPM_PACKAGE_SUMMARY "${first}${others}")
# Else CPack's generic text.
set(CPACK_RPM_PACKAGE_DESCRIPTION ${description})
# Fedora has stopped using groups, but rpmlint wants one (and takes rpm's
# "Unspecified" for none): RPM's old group of network tools, as Debian's
# section net, not CPack's "unknown".
set(CPACK_RPM_PACKAGE_GROUP Applications/Internet)
set(CPACK_RPM_COMPRESSION_TYPE gzip)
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
    # there is none (CPack gives rpmbuild no build folder to make one in).
    "%define _build_id_links none\n"
    # rpm takes a static PIE's GNU_HASH section for a need of the dynamic
    # loader, which it does without.
    "%global __requires_exclude ^rtld[(]GNU_HASH[)]$\n")

# What cpack is told for each package made here, in the file it reads once
# for each generator (CPACK_PROJECT_CONFIG_FILE): the component, the file's
# name, and for the .rpm its release, changelog and file list.
set(options)
foreach(index IN LISTS made_here)
  string(JSON format GET "${rows}" packages ${index} format)
  string(JSON generator GET "${rows}" packages ${index} generator)
  string(JSON file GET "${rows}" packages ${index} file)
  string(JSON folder GET "${rows}" packages ${index} folder)
  string(APPEND options "if(CPACK_GENERATOR STREQUAL \"${generator}\")\n"
                        "  set(component ${format})\n"
                        "  set(CPACK_PACKAGE_FILE_NAME ${folder})\n"
                        "  set(CPACK_DEBIAN_FILE_NAME ${file})\n"
                        "  set(CPACK_RPM_FILE_NAME ${file})\n")
  if(format STREQUAL "rpm")
    string(JSON release GET "${rows}" packages ${index} release)
    korvelix_rpm_changelog(${CMAKE_CURRENT_LIST_DIR}/changelog ${release}
                           ${PROJECT_BINARY_DIR}/packaging/rpm/changelog)
    # The licence marked as such (README.md and the page are documentation
    # by the folders they are in); the package owns the folders named after
    # it, and leaves the system's to the system (Fedora's filesystem).
    set(owned_elsewhere)
    string(JSON count LENGTH "${rows}" packages ${index} holds)
    math(EXPR last "${count} - 1")
    foreach(member RANGE ${last})
      string(JSON path MEMBER "${rows}" packages ${index} holds ${member})
      string(JSON kind GET "${rows}" packages ${index} holds ${path})
      if(kind STREQUAL "licence")
        string(APPEND options "  set(CPACK_RPM_USER_FILELIST \"%license ${path}\")\n")
      endif()
      get_filename_component(parent ${path} DIRECTORY)
      while(parent MATCHES "^/usr/.")
        if(NOT parent MATCHES "/${PROJECT_NAME}$")
          list(APPEND owned_elsewhere ${parent})
        endif()
        get_filename_component(parent ${parent} DIRECTORY)
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES owned_elsewhere)
    string(APPEND options
      "  set(CPACK_RPM_PACKAGE_RELEASE ${release})\n"
      "  set(CPACK_RPM_CHANGELOG_FILE \"${PROJECT_BINARY_DIR}/packaging/rpm/changelog\")\n"
      "  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${owned_elsewhere})\n"
      "  # Installed where its file list says.\n"
      "  set(CPACK_PACKAGE_RELOCATABLE OFF)\n")
  endif()
  string(APPEND options "endif()\n")
endforeach()

set(CPACK_KORVELIX_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(CPACK_KORVELIX_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/KorvelixCPackOptions.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/KorvelixCPackDirectories.cmake)
file(CONFIGURE OUTPUT ${CPACK_PRE_BUILD_SCRIPTS} CONTENT [[
# Written by release/Packaging.cmake: run by cpack between installing a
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
# Written by release/Packaging.cmake: what each generator packs.
# Every date in a package is the build's SOURCE_DATE_EPOCH, in UTC, since a
# .zip stores local times (release/Reproducible.cmake).
set(ENV{SOURCE_DATE_EPOCH} @KORVELIX_SOURCE_DATE_EPOCH@)
set(ENV{TZ} UTC)
# The .deb and the .rpm carry release/changelog (the .rpm's made from it): its
# latest entry must be this version's.
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  file(STRINGS "${CPACK_KORVELIX_CHANGELOG}" latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "${CPACK_KORVELIX_CHANGELOG}: the latest entry is not "
                        "for version ${CPACK_PACKAGE_VERSION}: ${latest}")
  endif()
endif()
unset(component)
@options@if(NOT component)
  message(FATAL_ERROR "This build makes no ${CPACK_GENERATOR} package: "
                      "its row names no preset of this tree")
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_KORVELIX_BINARY_DIR}" "${CPACK_PACKAGE_NAME}" ${component} /)
]] @ONLY)

include(CPack)

# The target of a package made here, package_<format>: release/cpack.sh runs
# cpack, under umask 022 whatever the caller's (CPack
# takes the modes of a .deb's own members, debian-binary, control.tar.gz and
# data.tar.gz, from the files it has just written; every folder inside a
# package is set apart from the umask by KorvelixCPackDirectories.cmake).
foreach(index IN LISTS made_here)
  string(JSON format GET "${rows}" packages ${index} format)
  string(JSON generator GET "${rows}" packages ${index} generator)
  string(JSON file GET "${rows}" packages ${index} file)
  set(package ${PROJECT_BINARY_DIR}/${file})
  add_custom_command(
    OUTPUT ${package}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/cpack.sh ${CMAKE_CPACK_COMMAND} ${generator}
            ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    DEPENDS korvelix ${files_${format}} ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/doc/korvelix.1 ${CMAKE_CURRENT_LIST_DIR}/changelog
            ${CMAKE_CURRENT_LIST_DIR}/cpack.sh ${KORVELIX_PACKAGE_ROWS}
            ${CPACK_PROJECT_CONFIG_FILE} ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Making ${file}"
    VERBATIM)
  add_custom_target(package_${format} DEPENDS ${package})
endforeach()
