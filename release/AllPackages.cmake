# The tree of the packages preset (-DKORVELIX_ALL_PACKAGES=ON), which builds
# nothing of its own: its build makes every package row (release/Packages.cmake)
# in the trees of the presets that its rows name, and gathers them into
# build/dist/ with one SHA256SUMS (release/GatherPackages.cmake); a package
# made already, and still up to date, is not made again. Its tests check
# each package there as a user meets it (release/checks/packages.py), from
# the rows each tree read for itself, gathered into packages-made.json.
include(${CMAKE_CURRENT_LIST_DIR}/Packages.cmake)
korvelix_read_packages(rows ${CMAKE_SYSTEM_PROCESSOR})

# Each row's format and the presets that make it, as FORMAT:PRESET.
set(made)
set(formats)
string(JSON count LENGTH "${rows}" packages)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON format GET "${rows}" packages ${index} format)
  list(APPEND formats ${format})
  string(JSON presets_count LENGTH "${rows}" packages ${index} presets)
  math(EXPR presets_last "${presets_count} - 1")
  foreach(preset_index RANGE ${presets_last})
    string(JSON preset GET "${rows}" packages ${index} presets ${preset_index})
    list(APPEND made ${format}:${preset})
  endforeach()
endforeach()
list(JOIN made "," made)

set(KORVELIX_DIST ${PROJECT_SOURCE_DIR}/build/dist)
set(gathered ${PROJECT_BINARY_DIR}/packages-made.json)
add_custom_target(all_packages ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCES=${PROJECT_SOURCE_DIR} -DDIST=${KORVELIX_DIST}
          -DMADE=${made} -DGATHERED=${gathered}
          -P ${CMAKE_CURRENT_LIST_DIR}/GatherPackages.cmake
  COMMENT "Making every package in the trees that make them, into ${KORVELIX_DIST}"
  USES_TERMINAL
  VERBATIM)

if(NOT BUILD_TESTING)
  return()
endif()
enable_testing()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(${CMAKE_CURRENT_LIST_DIR}/Reproducible.cmake)
set(check ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/checks/packages.py)
set(arguments ${KORVELIX_DIST} ${gathered} --source-date-epoch ${KORVELIX_SOURCE_DATE_EPOCH})
foreach(name ${formats} lintian rpmlint sums)
  add_test(NAME package_${name} COMMAND ${check} ${name} ${arguments})
endforeach()
get_property(tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${tests} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS package
                                         ENVIRONMENT WINEDEBUG=-all)
