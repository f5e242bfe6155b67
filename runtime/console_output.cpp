// Writing lines of output: each line's text and line end in one write.
#include "runtime/console_output.h"

#include <cstring>

#include "runtime/platform.h"
#include "runtime/text_limit.h"
#include "runtime/write_all.h"

namespace {

// Where printLine puts a line together with its line end before it is
// written. A zero-initialised array: it costs nothing until used.
char lineBuffer[kMaxLineLength];

// The run-time error for a write of a line that stopped with `written` of
// its bytes taken: the place of its text while any byte of the text was
// still unwritten, otherwise that of its line end.
RuntimeError refusedWrite(unsigned errorNumber, std::size_t written, std::size_t textLength,
                          LinePlaces places)
{
    return {errorNumber, written < textLength ? places.text : places.lineEnd};
}

// The rest of a line the system did not take whole at the first write,
// given by the shared loop; a refusal raises the run-time error. Kept out of
// the way, so that a line the system takes whole costs only its write and
// one comparison.
[[gnu::cold, gnu::noinline]] void finishLine(std::string_view line, std::ptrdiff_t accepted,
                                             LinePlaces places)
{
    const WriteEnd end = finishWrite(Output::standardOutput, line, accepted);
    if (end.errorNumber != 0)
        raiseRuntimeError(
            refusedWrite(end.errorNumber, end.written, line.size() - kLineEnd.size(), places));
}

}  // namespace

void printLineWithEnd(std::string_view lineWithEnd, LinePlaces places)
{
    const std::ptrdiff_t accepted =
        writeOnce(Output::standardOutput, lineWithEnd.data(), lineWithEnd.size());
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
