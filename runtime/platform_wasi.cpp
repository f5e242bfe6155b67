// The platform under WASI (the WebAssembly build): what
// platform_posix_shared.cpp holds, wasi-libc's POSIX calls, without signals,
// which WASI has none of, and with poll alone for the wait. The host
// (Node.js's node:wasi) hands the arguments, descriptors 1 and 2 and the
// exit status through.
#include "runtime/platform.h"
#include "runtime/platform_posix_shared.h"

#include <time.h>

// WASI delivers no signal to a module: a break is the host's to keep from
// ending the run (wasm/node/launch.js ignores it), and a refused write
// comes back as its errno.
void ignoreBreakAndWriteSignals() {}

// wasi-libc makes poll a poll_oneoff, on which the host really waits until
// the descriptor has room; there is no select to fall back on. Where poll
// fails, a millisecond's sleep before the next write keeps the wait from
// spinning.
void waitForRoom(Output output)
{
    if (pollForRoom(descriptorOf(output)))
        return;
    timespec millisecond{0, 1'000'000};
    static_cast<void>(nanosleep(&millisecond, nullptr));
}
