// What the tool needs from the operating system. Each platform has its own
// implementation beside this header (platform_posix.cpp, ...), and the unit
// tests a scripted one (platform_scripted.cpp); nothing else in the tool
// speaks to the system.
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
// writeStandardOutput as a refusal rather than as a signal that ends the
// process.
void ignoreBreakAndWriteSignals();

// One hand-over of bytes to standard output, as the system answers it: how
// many bytes it took, or a negative number when it refused them, with its
// reason then in lastWriteError().
std::ptrdiff_t writeStandardOutput(const char* bytes, std::size_t length);

// The system's own code for the last refusal of writeStandardOutput; never 0.
long lastWriteError();

// Whether a write refused for `systemError` is to be made again: at once
// after an interruption, and after a wait for room on a full non-blocking
// output. Every other refusal is final.
bool waitToWriteAgain(long systemError);

// The tool's run-time error number for a write refused with the system's
// error code.
unsigned errorNumberForSystemError(long systemError);

// Writes bytes to the screen, apart from standard output, however many
// hand-overs that takes, waiting for room as waitToWriteAgain does. A
// failure is ignored: there is nowhere left to report it.
void writeScreen(const char* bytes, std::size_t length);

// Ends the process with `status`. Nothing is buffered, so nothing is added
// to what was written; a coverage build writes its counts here.
[[noreturn]] void endProcess(int status);
