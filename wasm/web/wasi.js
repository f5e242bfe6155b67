// The WASI calls korvelix.wasm imports, answered inside a web page: the
// arguments it is given, every write to descriptors 1 and 2 kept as bytes,
// and its exit status. The page has no files and no clock to sleep on, and
// its descriptors never fill: a wait is over as soon as it is asked for.
'use strict';

const korvelixWasi = (() => {
  const SUCCESS = 0;
  const BAD_DESCRIPTOR = 8;
  const NOT_SEEKABLE = 70;
  const SUBSCRIPTION_SIZE = 48;
  const EVENT_SIZE = 32;
  const CLOCK = 0;
  const ROOM_REPORTED = 65536;

  // proc_exit ends the module's run by unwinding out of it.
  class Exit {
    constructor(status) {
      this.status = status;
    }
  }

  function concatenate(chunks) {
    const all = new Uint8Array(chunks.reduce((total, chunk) => total + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    return all;
  }

  // Runs a compiled module on `args` (each a Uint8Array, the first the
  // program's name). Resolves to its exit status (null when it stopped
  // without one), the bytes of its standard output and standard error,
  // and the message of what stopped it otherwise.
  async function run(module, args) {
    const written = { 1: [], 2: [] };
    let memory = null;
    const view = () => new DataView(memory.buffer);
    const bytes = () => new Uint8Array(memory.buffer);
    const calls = {
      args_sizes_get(countAt, sizeAt) {
        view().setUint32(countAt, args.length, true);
        view().setUint32(sizeAt, args.reduce((size, arg) => size + arg.length + 1, 0), true);
        return SUCCESS;
      },
      args_get(pointersAt, textAt) {
        args.forEach((arg, i) => {
          view().setUint32(pointersAt + 4 * i, textAt, true);
          bytes().set(arg, textAt);
          bytes()[textAt + arg.length] = 0;
          textAt += arg.length + 1;
        });
        return SUCCESS;
      },
      fd_write(descriptor, vectorsAt, vectorCount, writtenAt) {
        if (!(descriptor in written))
          return BAD_DESCRIPTOR;
        let total = 0;
        for (let i = 0; i < vectorCount; ++i) {
          const start = view().getUint32(vectorsAt + 8 * i, true);
          const length = view().getUint32(vectorsAt + 8 * i + 4, true);
          written[descriptor].push(bytes().slice(start, start + length));
          total += length;
        }
        view().setUint32(writtenAt, total, true);
        return SUCCESS;
      },
      fd_seek(descriptor) {
        return descriptor <= 2 ? NOT_SEEKABLE : BAD_DESCRIPTOR;
      },
      fd_close(descriptor) {
        return descriptor <= 2 ? SUCCESS : BAD_DESCRIPTOR;
      },
      poll_oneoff(subscriptionsAt, eventsAt, count, eventCountAt) {
        for (let i = 0; i < count; ++i) {
          const subscription = subscriptionsAt + SUBSCRIPTION_SIZE * i;
          const event = eventsAt + EVENT_SIZE * i;
          const kind = view().getUint8(subscription + 8);
          bytes().fill(0, event, event + EVENT_SIZE);
          view().setBigUint64(event, view().getBigUint64(subscription, true), true);
          view().setUint8(event + 10, kind);
          if (kind !== CLOCK)
            view().setBigUint64(event + 16, BigInt(ROOM_REPORTED), true);
        }
        view().setUint32(eventCountAt, count, true);
        return SUCCESS;
      },
      proc_exit(status) {
        throw new Exit(status);
      },
    };
    let status = null;
    let stopped = null;
    try {
      const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: calls });
      memory = instance.exports.memory;
      instance.exports._start();
      status = 0;
    } catch (error) {
      if (error instanceof Exit)
        status = error.status;
      else
        stopped = String(error);
    }
    return { status, stdout: concatenate(written[1]), stderr: concatenate(written[2]), stopped };
  }

  return { run };
})();
