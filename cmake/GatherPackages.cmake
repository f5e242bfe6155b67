# Run by the packages preset's build (cmake/AllPackages.cmake):
#
#   cmake -DSOURCES=DIR -DDIST=DIR -DVERSION=V -P cmake/GatherPackages.cmake
#
# makes the package of each row of cmake/packages.json in the tree of each
# preset the row names (build/<preset>), and puts them into DIST, which it empties first, with SHA256SUMS:
# one line a package, as sha256sum writes it.
file(READ ${SOURCES}/cmake/packages.json rows)
file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST})
set(sums "")
string(JSON count LENGTH "${rows}" packages)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON format GET "${rows}" packages ${index} format)
  string(JSON presets_count LENGTH "${rows}" packages ${index} presets)
  math(EXPR presets_last "${presets_count} - 1")
  foreach(preset_index RANGE ${presets_last})
    string(JSON preset GET "${rows}" packages ${index} presets ${preset_index})
    # Configured by its preset each time, which costs a moment where the
    # tree is there already, so that the tree is the preset's as it is now.
    set(tree ${SOURCES}/build/${preset})
    execute_process(COMMAND ${CMAKE_COMMAND} --preset ${preset} WORKING_DIRECTORY ${SOURCES}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} --target package_${format}
                    COMMAND_ERROR_IS_FATAL ANY)
    # The name the tree gave it: the row's, whatever the processor.
    string(JSON file GET "${rows}" packages ${index} file)
    string(JSON release ERROR_VARIABLE none GET "${rows}" packages ${index} release)
    string(REPLACE "{version}" "${VERSION}" pattern "${file}")
    string(REPLACE "{release}" "${release}" pattern "${pattern}")
    string(REPLACE "{arch}" "*" pattern "${pattern}")
    file(GLOB made LIST_DIRECTORIES false "${tree}/${pattern}")
    list(LENGTH made found)
    if(NOT found EQUAL 1)
      message(FATAL_ERROR "${tree} holds ${found} files named as ${file}: ${made}")
    endif()
    get_filename_component(name ${made} NAME)
    file(COPY ${made} DESTINATION ${DIST})
    file(SHA256 ${made} digest)
    string(APPEND sums "${digest}  ${name}\n")
  endforeach()
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
message(STATUS "Every package, and SHA256SUMS, in ${DIST}:\n${sums}")
