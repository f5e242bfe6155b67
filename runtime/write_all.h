// Giving an output every byte of a write, on any platform: a part taken, an
// interruption, a full output waited for, a refusal.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/platform.h"

// Where a write of all of some bytes ended: how many of them the output
// holds, and the run-time error number of the refusal that stopped it, or 0
// when the output took them all.
struct WriteEnd {
    std::size_t written;
    unsigned errorNumber;
};

// The rest of a write of `bytes` to `output` whose first writeOnce answered
// `first`: written on from the first byte not taken, again at once after an
// interruption, and after a wait for room on a full output, until every byte
// is taken or the output refuses. A write that takes nothing and names no
// reason is a full medium, error 61: asking again would only spin.
[[gnu::cold]] WriteEnd finishWrite(Output output, std::string_view bytes, std::ptrdiff_t first);

// Writes `bytes` on standard error, however many writes that takes. A
// refusal ends the write: there is nowhere left to report it.
void writeStandardError(std::string_view bytes);
