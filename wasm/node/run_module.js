// Runs a built korvelix.wasm, named first, on the arguments that follow, as
// the npm package's command runs its own: the build's emulator
// (release/cross/wasi.cmake), through which CTest and the black-box suites
// start the tool. Not in the package.
'use strict';

require('./launch.js').run(process.argv[2], process.argv.slice(3));
