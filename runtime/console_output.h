// Writing lines of output to standard output, raw and unbuffered.
#pragma once

#include <string_view>

#include "runtime/program_end.h"
#include "runtime/text_limit.h"

// The place numbers of a line's two parts, for the report of a refused
// write: one for its text, one for its line end.
struct LinePlaces {
    unsigned text;
    unsigned lineEnd;
};

// Writes one line: its text, byte for byte, followed by kLineEnd, given to
// the system in one write (more only if the system takes part of it, is
// interrupted or has no room yet). When the call returns, every byte is with
// the system. A refused write raises the run-time error and does not return.
void printLine(std::string_view text, LinePlaces places);

// The same for a line whose text is already followed by kLineEnd in the
// caller's buffer, which is then written as it stands.
void printLineWithEnd(std::string_view lineWithEnd, LinePlaces places);
