// The statement list: the comment line, then one FILTER statement per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/console_output.h"

// The places of the comment line's text and line end.
inline constexpr LinePlaces kCommentLinePlaces{1252, 1256};

// The length of the comment line's text for a name and a count: a list
// whose comment line would be longer than kMaxTextLength cannot be written
// (no statement line is longer than its comment line).
std::size_t commentLineLength(std::string_view interfaceName, std::int16_t filterCount);

// The comment line with its line end, built at the start of `storage`
// (kMaxLineLength bytes at least), for a list whose comment line fits.
std::string_view buildCommentLine(std::span<char> storage, std::string_view interfaceName,
                                  std::int16_t filterCount);

// One statement line in storage of its own, with its line end: everything
// but the number at its end is built once, and the number counts up in
// place from line to line.
class StatementLine {
public:
    // The line of the list's first statement, built at the start of
    // `storage` (kMaxLineLength bytes at least), for a name whose comment
    // line fits.
    StatementLine(std::span<char> storage, std::string_view interfaceName);

    // The line's text, and the text with its line end behind it.
    std::string_view text() const { return {line_, numberEnd_}; }
    std::string_view withLineEnd() const { return {line_, length_}; }

    // Moves on to the next statement's number. The numbers of a list stay
    // below 10000, so the count never needs a fifth digit.
    void countUp();

private:
    char* line_;
    std::size_t numberEnd_;
    std::size_t length_;
};

// Writes the comment line and filterCount statements on standard output,
// for a name whose comment line fits. Both lines are built before the first
// byte is written.
void writeFilterList(std::string_view interfaceName, std::int16_t filterCount);
