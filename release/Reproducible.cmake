# Reproducible builds: the same commit gives bit-identical executables and
# packages, whatever folder it is built in, whenever and in whatever time
# zone. Included before any target is defined.
#
# - Paths: the compiler records the source folder (__FILE__, debug
#   information) and the build folder (debug information's working
#   folder, for the link-time optimiser's code the link's), and the Build ID, a hash of the whole file that stripping
#   keeps, changes with them. -ffile-prefix-map writes the source folder as
#   "." and the build folder as "build"; the build folder is mapped last, so
#   that GCC, which tries the last mapping first, maps a build folder inside
#   the source folder as the build folder.
# - Dates: the compiled code uses none (-Wdate-time warns at __DATE__,
#   __TIME__ and __TIMESTAMP__, and warnings are errors in every checked
#   build). The one date in an executable, in a Windows one's header, and
#   every date in a package are KORVELIX_SOURCE_DATE_EPOCH: the
#   SOURCE_DATE_EPOCH of the environment if set, else midnight UTC of the
#   day the version number names (20050213). The version is in every copy of
#   the sources alike, a clone, an export without history or a copy on a
#   machine without git; a commit's time is not. release/Packaging.cmake hands
#   the date to cpack, with TZ=UTC, since a .zip stores local times.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KORVELIX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(epoch_origin "the environment's SOURCE_DATE_EPOCH")
else()
  # Days from 1970-01-01 to the version's day, by the proleptic Gregorian
  # calendar, counted in years that begin on 1 March so that the leap day
  # comes last.
  if(NOT PROJECT_VERSION MATCHES "^([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "The version ${PROJECT_VERSION} names no day (YYYYMMDD)")
  endif()
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month GREATER 2)
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month_from_march "${month} - 3")
  else()
    math(EXPR year "${CMAKE_MATCH_1} - 1")
    math(EXPR month_from_march "${month} + 9")
  endif()
  math(EXPR days "365 * ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400
                  + (153 * ${month_from_march} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR KORVELIX_SOURCE_DATE_EPOCH "${days} * 86400")
  set(epoch_origin "the day of version ${PROJECT_VERSION}")
endif()
if(NOT KORVELIX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a count of seconds: ${KORVELIX_SOURCE_DATE_EPOCH}")
endif()
message(VERBOSE "Dates in the packages: ${KORVELIX_SOURCE_DATE_EPOCH} (${epoch_origin})")

# The instrumented builds (sanitizer, fuzz, coverage) keep their real paths:
# gcov and the symbolizer find the sources by them.
if(KORVELIX_SANITIZE OR KORVELIX_FUZZ OR KORVELIX_COVERAGE)
  return()
endif()

set(prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
add_compile_options(${prefix_maps} -Wdate-time)
# The link-time optimiser compiles again as it links, in the build folder.
add_link_options(${prefix_maps})

# MinGW-w64's linker writes a date into each executable's header: the time
# of the link, unless SOURCE_DATE_EPOCH is in its environment.
if(WIN32 AND NOT CMAKE_CXX_LINKER_LAUNCHER)
  set(CMAKE_CXX_LINKER_LAUNCHER
      ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KORVELIX_SOURCE_DATE_EPOCH})
endif()

