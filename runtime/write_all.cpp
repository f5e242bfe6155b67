// The one loop that gives a write all its bytes, for standard output and
// standard error alike; each platform only makes single writes and waits.
#include "runtime/write_all.h"

#include "runtime/program_end.h"

WriteEnd finishWrite(Output output, std::string_view bytes, std::ptrdiff_t first)
{
    std::size_t written = 0;
    for (std::ptrdiff_t answer = first;;
         answer = writeOnce(output, bytes.data() + written, bytes.size() - written)) {
        if (answer >= 0) {
            written += static_cast<std::size_t>(answer);
            if (written == bytes.size())
                return {written, 0};
            if (answer == 0)
                return {written, kDiskFullError};
        } else if (answer == kFull) {
            waitForRoom(output);
        } else if (answer == kRefused) {
            return {written, errorNumberForSystemError(lastWriteError())};
        }
        // An interruption: the same bytes again, at once.
    }
}

void writeStandardError(std::string_view bytes)
{
    const std::ptrdiff_t first = writeOnce(Output::standardError, bytes.data(), bytes.size());
    static_cast<void>(finishWrite(Output::standardError, bytes, first));
}
