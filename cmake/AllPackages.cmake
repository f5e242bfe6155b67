# The tree of the packages preset (-DKORVELIX_ALL_PACKAGES=ON), which builds
# nothing of its own: its build makes every package of cmake/packages.json
# in the trees of the presets that its rows name, and gathers them into build/dist/ with one SHA256SUMS
# (cmake/GatherPackages.cmake); a package made already, and still up to
# date, is not made again. Its tests check each package there as a user
# meets it (tests/checks/packages.py).
set(KORVELIX_DIST ${PROJECT_SOURCE_DIR}/build/dist)
add_custom_target(all_packages ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCES=${PROJECT_SOURCE_DIR} -DDIST=${KORVELIX_DIST}
          -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/GatherPackages.cmake
  COMMENT "Making every package in the trees that make them, into ${KORVELIX_DIST}"
  USES_TERMINAL
  VERBATIM)

if(NOT BUILD_TESTING)
  return()
endif()
enable_testing()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(cmake/Reproducible.cmake)
set(check ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/checks/packages.py)
set(arguments ${KORVELIX_DIST} --version ${PROJECT_VERSION}
              --source-date-epoch ${KORVELIX_SOURCE_DATE_EPOCH})
foreach(name archive deb rpm zip lintian rpmlint sums)
  add_test(NAME package_${name} COMMAND ${check} ${name} ${arguments})
endforeach()
get_property(tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${tests} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS package
                                         ENVIRONMENT WINEDEBUG=-all)
