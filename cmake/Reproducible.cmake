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
#   SOURCE_DATE_EPOCH of the environment if set, else the time of the last
#   commit, else (outside git) a fixed date. cmake/Packaging.cmake hands it
#   to cpack, with TZ=UTC, since a .zip stores local times.
#
# Outside git: 2005-02-13 00:00 UTC, the day the version number names.
set(fallback_epoch 1108252800)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KORVELIX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(epoch_origin "the environment's SOURCE_DATE_EPOCH")
else()
  find_package(Git QUIET)
  set(commit_time)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    # A new commit changes the date: configure again after one. The reflog
    # of HEAD grows with every commit, checkout and reset.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_status EQUAL 0 AND EXISTS "${git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
    endif()
  endif()
  if(commit_time MATCHES "^[0-9]+$")
    set(KORVELIX_SOURCE_DATE_EPOCH ${commit_time})
    set(epoch_origin "the last commit")
  else()
    set(KORVELIX_SOURCE_DATE_EPOCH ${fallback_epoch})
    set(epoch_origin "no git history: a fixed date")
  endif()
endif()
if(NOT KORVELIX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a count of seconds: ${KORVELIX_SOURCE_DATE_EPOCH}")
endif()
message(STATUS "Dates in the packages: ${KORVELIX_SOURCE_DATE_EPOCH} (${epoch_origin})")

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

