#!/usr/bin/env node
// The korvelix command of the npm package: the tool, korvelix.wasm beside
// this file, run by Node.js.
'use strict';

const path = require('node:path');

require('./launch.js').run(path.join(__dirname, 'korvelix.wasm'), process.argv.slice(2));
