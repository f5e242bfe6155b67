// The parts of the Windows platform that need no process around them, so
// that the unit tests can reach them: where the program's name ends on a
// command line, the command text's conversion to UTF-8, and the answer to
// each event of the console.
#pragma once

#include <optional>
#include <span>
#include <string_view>

// What follows the program's name on a Windows command line, by Windows' own
// rule for that name: one that starts with a quote runs to the next quote,
// any other to the first blank or tab. One blank right after the name goes
// with it; any other separator, and any further blank, is kept. Quotes after
// the name mean nothing.
std::wstring_view textAfterProgramName(std::wstring_view commandLine);

// The UTF-16 text as UTF-8 in `storage`, a lone surrogate as U+FFFD;
// nothing when the UTF-8 is longer than `storage`. The length is known
// before a byte is converted.
std::optional<std::span<char>> utf8FromWide(std::wstring_view text, std::span<char> storage);

// Whether the run goes on at a console control event (CTRL_C_EVENT and the
// like): at a break request, Ctrl-C or Ctrl-Break, yes; at the console's
// closing, a logoff or a shutdown, which keep their default end, no.
bool goesOnAt(unsigned long event);
