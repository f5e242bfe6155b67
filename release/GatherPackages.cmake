# Run by the packages preset's build (release/AllPackages.cmake):
#
#   cmake -DSOURCES=DIR -DDIST=DIR -DMADE=FORMAT:PRESET,... -DGATHERED=FILE
#         -P release/GatherPackages.cmake
#
# makes the package of each FORMAT in the tree of its PRESET (build/<preset>,
# target package_<format>), and puts them into DIST, which it empties
# first, with SHA256SUMS: one line a package, as sha256sum writes it. Each
# package's name is its row as that tree read it (packaging/rows.json);
# GATHERED gets those rows, each with the preset that made it, for the
# checks.
file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST})
set(sums "")
set(packages "[]")
set(document "")
string(REPLACE "," ";" made "${MADE}")
foreach(pair IN LISTS made)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 format)
  list(GET pair 1 preset)
  # Configured by its preset each time, which costs a moment where the tree
  # is there already, so that the tree is the preset's as it is now.
  set(tree ${SOURCES}/build/${preset})
  execute_process(COMMAND ${CMAKE_COMMAND} --preset ${preset} WORKING_DIRECTORY ${SOURCES}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} --target package_${format}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/packaging/rows.json document)
  string(JSON count LENGTH "${document}" packages)
  math(EXPR last "${count} - 1")
  unset(row)
  foreach(index RANGE ${last})
    string(JSON candidate GET "${document}" packages ${index})
    string(JSON candidate_format GET "${candidate}" format)
    if(candidate_format STREQUAL format)
      set(row "${candidate}")
    endif()
  endforeach()
  if(NOT DEFINED row)
    message(FATAL_ERROR "${tree}/packaging/rows.json has no row for ${format}")
  endif()
  string(JSON name GET "${row}" file)
  if(NOT EXISTS ${tree}/${name})
    message(FATAL_ERROR "package_${format} made no ${tree}/${name}")
  endif()
  file(COPY ${tree}/${name} DESTINATION ${DIST})
  file(SHA256 ${tree}/${name} digest)
  string(APPEND sums "${digest}  ${name}\n")
  string(JSON row SET "${row}" preset "\"${preset}\"")
  string(JSON at LENGTH "${packages}")
  string(JSON packages SET "${packages}" ${at} "${row}")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
# The rows' common fields (maintainer, summary, ...) from the last tree's
# document, with the packages made in place of its rows.
string(JSON document SET "${document}" packages "${packages}")
file(WRITE ${GATHERED} "${document}\n")
message(STATUS "Every package, and SHA256SUMS, in ${DIST}:\n${sums}")
