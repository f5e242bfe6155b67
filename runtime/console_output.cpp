// Writing lines of output: each line's text and line end in one write.
#include "runtime/console_output.h"

#include <cstring>

#include "runtime/platform.h"
#include "runtime/text_limit.h"

namespace {

// Where printLine puts a line together with its line end before it is
// handed over. A zero-initialised array: it costs nothing until used.
char lineBuffer[kMaxTextLength + kLineEnd.size()];

}  // namespace

RuntimeError refusedWrite(unsigned errorNumber, std::size_t written, std::size_t textLength,
                          LinePlaces places)
{
    return {errorNumber, written < textLength ? places.text : places.lineEnd};
}

void printLineWithEnd(std::string_view lineWithEnd, LinePlaces places)
{
    const std::size_t textLength = lineWithEnd.size() - kLineEnd.size();
    for (std::size_t written = 0; written < lineWithEnd.size();) {
        const WriteResult result =
            writeStandardOutput(lineWithEnd.data() + written, lineWithEnd.size() - written);
        if (result.systemError != 0)
            raiseRuntimeError(refusedWrite(errorNumberForSystemError(result.systemError), written,
                                           textLength, places));
        // A system that takes nothing and names no reason has no room left;
        // asking again would only spin.
        if (result.accepted == 0)
            raiseRuntimeError(refusedWrite(kDiskFullError, written, textLength, places));
        written += result.accepted;
    }
}

void printLine(std::string_view text, LinePlaces places)
{
    if (text.size() > kMaxTextLength)
        raiseRuntimeError({kTextTooLongError, places.text});
    std::memcpy(lineBuffer, text.data(), text.size());
    std::memcpy(lineBuffer + text.size(), kLineEnd.data(), kLineEnd.size());
    printLineWithEnd({lineBuffer, text.size() + kLineEnd.size()}, places);
}
