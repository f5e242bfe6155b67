// Writing lines of output: each line's text and line end in one write.
#include "runtime/console_output.h"

#include <cstring>

#include "runtime/platform.h"
#include "runtime/text_limit.h"

namespace {

// Where printLine puts a line together with its line end before it is
// handed over. A zero-initialised array: it costs nothing until used.
char lineBuffer[kMaxLineLength];

// The run-time error for a write of a line that stopped with `written` of
// its bytes taken: the place of its text while any byte of the text was
// still unwritten, otherwise that of its line end.
RuntimeError refusedWrite(unsigned errorNumber, std::size_t written, std::size_t textLength,
                          LinePlaces places)
{
    return {errorNumber, written < textLength ? places.text : places.lineEnd};
}

// The rest of a line the system did not take whole at the first write:
// what it took in part, an interruption or a full output waited out, or a
// refusal reported. Kept out of the way, so that a line the system takes
// whole costs only its write and one comparison.
[[gnu::cold, gnu::noinline]] void finishLine(std::string_view line, std::ptrdiff_t accepted,
                                             LinePlaces places)
{
    const std::size_t textLength = line.size() - kLineEnd.size();
    std::size_t written = 0;
    for (;;) {
        if (accepted > 0) {
            written += static_cast<std::size_t>(accepted);
            if (written == line.size())
                return;
        } else if (accepted == 0) {
            // A system that takes nothing and names no reason has no room
            // left; asking again would only spin.
            raiseRuntimeError(refusedWrite(kDiskFullError, written, textLength, places));
        } else if (const long error = lastWriteError(); !waitToWriteAgain(error)) {
            raiseRuntimeError(
                refusedWrite(errorNumberForSystemError(error), written, textLength, places));
        }
        accepted = writeStandardOutput(line.data() + written, line.size() - written);
    }
}

}  // namespace

void printLineWithEnd(std::string_view lineWithEnd, LinePlaces places)
{
    const std::ptrdiff_t accepted = writeStandardOutput(lineWithEnd.data(), lineWithEnd.size());
    if (accepted == static_cast<std::ptrdiff_t>(lineWithEnd.size())) [[likely]]
        return;
    finishLine(lineWithEnd, accepted, places);
}

void printLine(std::string_view text, LinePlaces places)
{
    if (text.size() > kMaxTextLength)
        raiseRuntimeError({kTextTooLongError, places.text});
    std::memcpy(lineBuffer, text.data(), text.size());
    std::memcpy(lineBuffer + text.size(), kLineEnd.data(), kLineEnd.size());
    printLineWithEnd({lineBuffer, text.size() + kLineEnd.size()}, places);
}
