// The statement list: the comment line, then one FILTER statement per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/program_end.h"

// "; Creating 1000 filters for interface LAN", or run-time error 15 when the
// interface name makes it too long to hold (no statement line is longer).
std::variant<std::string, RuntimeError> commentLine(std::string_view interfaceName,
                                                    std::int16_t filterCount);

// One statement line in one buffer, with its line end: everything but the
// number at its end is built once, and the number counts up in place from
// line to line.
class StatementLine {
public:
    // The line of the first statement, "FILTER LAN PERMIT OUT * * *:1000".
    explicit StatementLine(std::string_view interfaceName);

    // The line's text, and the text with its line end behind it.
    std::string_view text() const { return withLineEnd().substr(0, numberEnd_); }
    std::string_view withLineEnd() const { return line_; }

    // Moves on to the next statement's number. The numbers of a list stay
    // below 10000, so the count never needs a fifth digit.
    void countUp();

private:
    std::string line_;
    std::size_t numberEnd_;
};

// Writes the comment line and filterCount statements on standard output.
void writeFilterList(std::string_view interfaceName, std::int16_t filterCount);
