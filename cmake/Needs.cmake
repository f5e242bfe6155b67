# What the presets need, read from tools/needs.txt, the one list of it.
# Included before project(), so that a missing compiler is named with its
# package before CMake looks for it.
#
#   korvelix_check_needs()            with KORVELIX_PRESET set (every preset
#                                     sets it): fails the configure when a
#                                     package of the preset's rows is
#                                     missing, naming each and the command
#                                     that installs them
#   korvelix_package_of(TOOL OUT)     OUT: the package whose row brings TOOL,
#                                     for a message that names it

set(KORVELIX_NEEDS ${CMAKE_CURRENT_LIST_DIR}/../tools/needs.txt)

# The rows of the list as "package|brings|preset;preset;...", the groups
# expanded.
function(korvelix_needs_rows out)
  file(STRINGS ${KORVELIX_NEEDS} lines REGEX "^[^# \t]")
  set(rows)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields first)
    if(first MATCHES "^@(.*)")
      set(group_${CMAKE_MATCH_1} ${fields})
      continue()
    endif()
    list(POP_FRONT fields brings recommends)
    # Groups name other groups: expand until none is left.
    while(fields MATCHES "(^|;)@([^;]+)")
      set(group ${CMAKE_MATCH_2})
      list(TRANSFORM fields REPLACE "^@${group}$" "${group_${group}}")
    endwhile()
    string(REPLACE ";" "," presets "${fields}")
    list(APPEND rows "${first}|${brings}|${presets}")
  endforeach()
  set(${out} ${rows} PARENT_SCOPE)
endfunction()

function(korvelix_package_of tool out)
  korvelix_needs_rows(rows)
  set(${out} "the package that tools/needs.txt names for it" PARENT_SCOPE)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 package)
    list(GET fields 1 brings)
    get_filename_component(name "${brings}" NAME)
    if(name STREQUAL tool)
      set(${out} ${package} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

function(korvelix_check_needs)
  if(NOT KORVELIX_PRESET)
    return()
  endif()
  korvelix_needs_rows(rows)
  set(known OFF)
  set(missing)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 package)
    list(GET fields 1 brings)
    list(GET fields 2 presets)
    string(REPLACE "," ";" presets "${presets}")
    if(NOT KORVELIX_PRESET IN_LIST presets)
      continue()
    endif()
    set(known ON)
    unset(found)
    if(brings MATCHES "^/")
      file(GLOB found "${brings}")
    else()
      find_program(found NAMES ${brings} NO_CACHE)
    endif()
    if(NOT found)
      list(APPEND missing "${package} (${brings})")
    endif()
  endforeach()
  if(NOT known)
    message(FATAL_ERROR "tools/needs.txt names no package for the preset ${KORVELIX_PRESET}")
  endif()
  if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "The ${KORVELIX_PRESET} preset needs what these Debian packages bring:\n"
                        "  ${missing}\n"
                        "bash tools/install-needs ${KORVELIX_PRESET} installs them.")
  endif()
endfunction()
