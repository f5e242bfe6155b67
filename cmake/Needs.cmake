# What the presets need, as tools/install-needs says: it alone reads the
# lists of packages. Included before project(), so that a missing compiler
# is named with its package before CMake looks for it.
#
#   korvelix_check_needs()            with KORVELIX_PRESET set (every preset
#                                     sets it): fails the configure when a
#                                     package of the preset's rows is
#                                     missing, naming each and the command
#                                     that installs them
#   korvelix_package_of(TOOL OUT)     OUT: the package whose row brings TOOL,
#                                     for a message that names it
#
# Without bash (off Debian, say) nothing is checked: each tool is then
# looked for where it is used, as in a configure without a preset.

set(KORVELIX_INSTALL_NEEDS ${CMAKE_CURRENT_LIST_DIR}/../tools/install-needs)
find_program(KORVELIX_BASH bash)

function(korvelix_package_of tool out)
  set(package "")
  if(KORVELIX_BASH)
    execute_process(COMMAND ${KORVELIX_BASH} ${KORVELIX_INSTALL_NEEDS} --which ${tool}
                    OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(package STREQUAL "")
    set(package "the package that `bash tools/install-needs --which ${tool}` names")
  endif()
  set(${out} ${package} PARENT_SCOPE)
endfunction()

function(korvelix_check_needs)
  if(NOT KORVELIX_PRESET OR NOT KORVELIX_BASH)
    return()
  endif()
  execute_process(COMMAND ${KORVELIX_BASH} ${KORVELIX_INSTALL_NEEDS} --missing ${KORVELIX_PRESET}
                  OUTPUT_VARIABLE missing ERROR_VARIABLE error RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  if(missing)
    string(REPLACE "\n" "\n  " missing "${missing}")
    message(FATAL_ERROR "The ${KORVELIX_PRESET} preset needs what these Debian packages bring:\n"
                        "  ${missing}\n"
                        "bash tools/install-needs ${KORVELIX_PRESET} installs them.")
  endif()
endfunction()
