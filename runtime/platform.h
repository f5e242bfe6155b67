// What the tool needs from the operating system. Each platform has its own
// implementation beside this header (platform_posix.cpp, ...), and the unit
// tests a test double (test_platform.cpp); nothing else in the tool speaks to
// the system.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

// The command line after the program's name as one text in `storage`, its
// words separated by blanks; nothing when it is longer than `storage`. The
// length is known before a byte is copied, so a command line of any size
// costs no memory beyond `storage`. Quotes mean nothing here or later.
std::optional<std::span<char>> readCommandLine(int argc, char** argv, std::span<char> storage);

// Keeps break requests from the keyboard from ending the run, and makes a
// write to a reader that went away or past a file-size limit come back from
// writeOnce as a refusal rather than as a signal that ends the process.
void ignoreBreakAndWriteSignals();

// The two outputs the tool writes to.
enum class Output { standardOutput, standardError };

// What writeOnce answers when the output took no byte for a reason: an
// interruption (write again at once), no room yet (wait for room, then write
// again), or a refusal, whose system error lastWriteError() then gives.
inline constexpr std::ptrdiff_t kInterrupted = -1;
inline constexpr std::ptrdiff_t kFull = -2;
inline constexpr std::ptrdiff_t kRefused = -3;

// One write of `length` bytes to `output`, one call of the system's, as the
// system answered it: how many of the bytes it took (0 when it took none and
// named no reason), or one of the answers above.
std::ptrdiff_t writeOnce(Output output, const char* bytes, std::size_t length);

// The system's own code for the last refusal of writeOnce.
long lastWriteError();

// Until `output`, which had no room at the last write, may have some:
// however long that takes, or a moment where the system cannot tell.
void waitForRoom(Output output);

// The tool's run-time error number for a write refused with the system's
// error code.
unsigned errorNumberForSystemError(long systemError);

// Ends the process with `status`. Nothing is buffered, so nothing is added
// to what was written; a coverage build writes its counts here.
[[noreturn]] void endProcess(int status);
