// Runs a korvelix.wasm under Node.js's WASI as the native tool runs: the
// argument bytes as the system gave them, the real descriptors 0 to 2, the
// exit status passed on, breaks from the keyboard ignored, and nothing of
// Node's own on standard error.
'use strict';

const fs = require('node:fs');

// Node announces on standard error, as node:wasi loads, that WASI is
// experimental; the tool's standard error is its own. Only that warning is
// dropped, and only while the module loads.
function loadWasi() {
  const emitWarning = process.emitWarning;
  process.emitWarning = function (warning, ...rest) {
    const type = typeof rest[0] === 'string' ? rest[0] : rest[0] && rest[0].type;
    if (type === 'ExperimentalWarning' && String(warning).startsWith('WASI ')) return;
    emitWarning.call(process, warning, ...rest);
  };
  try {
    return require('node:wasi').WASI;
  } finally {
    process.emitWarning = emitWarning;
  }
}

// Node gives a script its arguments as text, each byte that is no UTF-8
// replaced by U+FFFD. On Linux /proc/self/cmdline holds the bytes, each
// argument ended by a NUL; its last `words.length` arguments are the
// tool's, taken only where they read as the very words Node gave. Words
// without U+FFFD are their bytes already, and the file is not read.
function argumentBytes(words) {
  const given = words.map((word) => Buffer.from(word, 'utf8'));
  if (!words.some((word) => word.includes('\uFFFD')))
    return given;
  let line;
  try {
    line = fs.readFileSync('/proc/self/cmdline');
  } catch {
    return given;
  }
  const all = [];
  for (let start = 0; start < line.length;) {
    const end = line.indexOf(0, start);
    const stop = end < 0 ? line.length : end;
    all.push(line.subarray(start, stop));
    start = stop + 1;
  }
  if (all.length < words.length)
    return given;
  const raw = all.slice(all.length - words.length);
  return raw.every((bytes, i) => bytes.toString('utf8') === words[i]) ? raw : given;
}

// node:wasi takes its arguments as text, which would turn those bytes into
// U+FFFD again: the module reads them from these two calls instead.
function argumentCalls(args, memory) {
  const size = args.reduce((total, bytes) => total + bytes.length + 1, 0);
  return {
    args_sizes_get(countAt, sizeAt) {
      const view = new DataView(memory().buffer);
      view.setUint32(countAt, args.length, true);
      view.setUint32(sizeAt, size, true);
      return 0;
    },
    args_get(pointersAt, textAt) {
      const view = new DataView(memory().buffer);
      const bytes = new Uint8Array(memory().buffer);
      args.forEach((arg, i) => {
        view.setUint32(pointersAt + 4 * i, textAt, true);
        bytes.set(arg, textAt);
        bytes[textAt + arg.length] = 0;
        textAt += arg.length + 1;
      });
      return 0;
    },
  };
}

// Runs the module at `modulePath` on `words`, the tool's arguments as Node
// gave them, and leaves its exit status as the process's.
function run(modulePath, words) {
  // A break would end Node, and the list with it; the native tool ignores
  // it. Each listener does nothing, and Node then goes on.
  for (const signal of process.platform === 'win32' ? ['SIGINT', 'SIGBREAK'] : ['SIGINT', 'SIGQUIT'])
    process.on(signal, () => {});
  const WASI = loadWasi();
  const wasi = new WASI({
    version: 'preview1',
    args: [],
    env: {},
    returnOnExit: true,
    stdin: 0,
    stdout: 1,
    stderr: 2,
  });
  const args = [Buffer.from('korvelix'), ...argumentBytes(words)];
  let instance = null;
  const memory = () => instance.exports.memory;
  const calls = { ...wasi.wasiImport, ...argumentCalls(args, memory) };
  const module = new WebAssembly.Module(fs.readFileSync(modulePath));
  try {
    instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: calls });
  } catch (error) {
    // Node reserves the module's memory as it makes the instance; under a
    // low limit on the address space it cannot. The tool never started:
    // the status of a command that cannot run.
    if (!(error instanceof RangeError))
      throw error;
    fs.writeSync(2, `korvelix: Node.js cannot start the tool: ${error.message}\n`);
    process.exitCode = 126;
    return;
  }
  process.exitCode = wasi.start(instance);
}

module.exports = { run };
