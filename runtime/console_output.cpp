// Writing lines of output: each line's text and line end in one write.
#include "runtime/console_output.h"

#include <cstring>

#include "runtime/platform.h"
#include "runtime/text_limit.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Where a line is put together with its line end before it is handed over.
// A zero-initialised array: it costs nothing until a line touches it.
char lineBuffer[kMaxTextLength + kLineEnd.size()];

}  // namespace

RuntimeError refusedWrite(unsigned errorNumber, std::size_t written, std::size_t textLength,
                          LinePlaces places)
{
    return {errorNumber, written < textLength ? places.text : places.lineEnd};
}

void printLine(std::string_view text, LinePlaces places)
{
    if (text.size() > kMaxTextLength)
        raiseRuntimeError({kTextTooLongError, places.text});

    std::memcpy(lineBuffer, text.data(), text.size());
    std::memcpy(lineBuffer + text.size(), kLineEnd.data(), kLineEnd.size());
    const std::size_t length = text.size() + kLineEnd.size();

    for (std::size_t written = 0; written < length;) {
        const WriteResult result = writeStandardOutput(lineBuffer + written, length - written);
        if (result.systemError != 0)
            raiseRuntimeError(refusedWrite(errorNumberForSystemError(result.systemError), written,
                                           text.size(), places));
        // A system that takes nothing and names no reason has no room left;
        // asking again would only spin.
        if (result.accepted == 0)
            raiseRuntimeError(refusedWrite(kDiskFullError, written, text.size(), places));
        written += result.accepted;
    }
}
