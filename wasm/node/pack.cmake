# Makes the npm package's tarball from the files given, each with the mode
# bits it is to have whatever the umask and the checkout gave them, so that
# any copy of the sources packs the same bytes (npm pack fixes the times):
#
#   cmake -DNPM=npm -DFOLDER=DIR -DTARBALL=FILE -DCOMMAND=FILE
#         "-DFILES=FILE;..." -P wasm/node/pack.cmake
#
# FOLDER is made afresh, so that nothing left from an earlier build is
# packed; COMMAND, the package's bin, is the one file executable by all.
# npm names the tarball after the version of three numbers that it wants;
# it is renamed TARBALL, the name of the project's version.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
foreach(source IN LISTS FILES COMMAND)
  get_filename_component(name ${source} NAME)
  if(source STREQUAL COMMAND)
    set(mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(COPY_FILE ${source} ${FOLDER}/${name})
  file(CHMOD ${FOLDER}/${name} PERMISSIONS ${mode})
endforeach()
set(packed ${FOLDER}/../packed)
file(REMOVE_RECURSE ${packed})
file(MAKE_DIRECTORY ${packed})
execute_process(
  COMMAND ${NPM} pack --silent --offline --cache ${FOLDER}/../cache --pack-destination ${packed}
          ${FOLDER}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB made ${packed}/*.tgz)
file(RENAME ${made} ${TARBALL})
