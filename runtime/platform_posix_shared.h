// What every POSIX-like platform shares (platform_posix.cpp, and one for
// WASI): the command text joined from argv, the write(2) call and what its
// answer means, the run-time error number of each errno, the wait by poll,
// and the end by std::exit. Signals, and a wait where poll fails, are each
// platform's own.
#pragma once

#include "runtime/platform.h"

// The descriptor of `output`: 1 or 2.
int descriptorOf(Output output);

// What a write refused with `error` means to the write loop: an
// interruption, no room yet, or a refusal.
std::ptrdiff_t answerForWriteError(int error);

// Waits until `descriptor` can be written, by poll, asked again after an
// interruption. False when poll cannot wait at all, which it cannot when
// RLIMIT_NOFILE is 0; an error of the output's own is left to the write
// that follows.
bool pollForRoom(int descriptor);
