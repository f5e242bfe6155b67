# The one reader of release/packages.json: every other file takes the rows
# from here, their names filled in, through CMake or the files it writes.
#
#   korvelix_read_packages(OUT PROCESSOR)
#       OUT: the document of release/packages.json with each row's texts
#       filled in for a build for PROCESSOR (as CMake names it): {version}
#       (this project's), {release} (the row's), {arch} (PROCESSOR, or as
#       dpkg names it for a .deb), {file} and {folder} (the file's name
#       without its suffix, the folder an archive unpacks into); each row
#       gains "version", "arch" and "folder" as filled in.
#   korvelix_write_packages(DOCUMENT OUTPUT)
#       writes DOCUMENT into OUTPUT, for the checks in Python, and again
#       only when it has changed.

set(KORVELIX_PACKAGE_ROWS ${CMAKE_CURRENT_LIST_DIR}/packages.json)

function(korvelix_read_packages out processor)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVELIX_PACKAGE_ROWS})
  file(READ ${KORVELIX_PACKAGE_ROWS} document)
  string(JSON count LENGTH "${document}" packages)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON row GET "${document}" packages ${index})
    string(JSON format GET "${row}" format)
    string(JSON release ERROR_VARIABLE none GET "${row}" release)
    if(none)
      set(release "")
    endif()
    set(arch ${processor})
    if(format STREQUAL "deb")
      # Debian's name for the machine, as dpkg gives it: amd64 for x86_64.
      set(debian_names x86_64=amd64 aarch64=arm64 i686=i386 armhf=armhf s390x=s390x)
      foreach(pair IN LISTS debian_names)
        if(pair MATCHES "^${processor}=(.*)$")
          set(arch ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
    string(JSON file GET "${row}" file)
    foreach(name version release arch)
      if(name STREQUAL "version")
        set(value ${PROJECT_VERSION})
      else()
        set(value ${${name}})
      endif()
      string(REPLACE "{${name}}" "${value}" file "${file}")
      string(REPLACE "{${name}}" "${value}" row "${row}")
    endforeach()
    string(REGEX REPLACE "\\.(tar\\.gz|[A-Za-z0-9]+)$" "" folder "${file}")
    string(REPLACE "{file}" "${file}" row "${row}")
    string(REPLACE "{folder}" "${folder}" row "${row}")
    string(JSON row SET "${row}" version "\"${PROJECT_VERSION}\"")
    string(JSON row SET "${row}" arch "\"${arch}\"")
    string(JSON row SET "${row}" folder "\"${folder}\"")
    string(JSON document SET "${document}" packages ${index} "${row}")
  endforeach()
  set(${out} "${document}" PARENT_SCOPE)
endfunction()

function(korvelix_write_packages document output)
  set(old "")
  if(EXISTS ${output})
    file(READ ${output} old)
  endif()
  if(NOT old STREQUAL "${document}\n")
    file(WRITE ${output} "${document}\n")
  endif()
endfunction()
