// What the tool needs from the operating system. Each platform has its own
// implementation beside this header (platform_posix.cpp, ...); nothing else
// in the tool speaks to the system directly, except std::exit at the end.
#pragma once

#include <cstddef>
#include <string>

// The command line after the program's name as one text, its words
// separated by blanks. Quotes mean nothing here or later.
std::string platformCommandLine(int argc, char** argv);

// Keeps break requests from the keyboard from ending the run, and makes the
// failures of a write come back from writeStandardOutput as refusals rather
// than as signals that end the process.
void ignoreBreakRequests();

// One hand-over of bytes to standard output: how many bytes the system took,
// or, when it refused them, its own error code (never 0 for a refusal).
// Interruptions, and a non-blocking output that is not ready yet, are waited
// out here, so a refusal is final.
struct WriteResult {
    std::size_t accepted;
    long systemError;
};
WriteResult writeStandardOutput(const char* bytes, std::size_t length);

// The tool's run-time error number for a write refused with the system's
// error code.
unsigned errorNumberForSystemError(long systemError);

// Writes bytes to the screen, apart from standard output. A failure is
// ignored: there is nowhere left to report it.
void writeScreen(const char* bytes, std::size_t length);
