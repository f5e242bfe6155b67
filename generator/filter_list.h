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

// One statement line in one buffer: everything but the number at its end is
// built once, so each line of the list costs only its number.
class StatementLine {
public:
    explicit StatementLine(std::string_view interfaceName);

    // "FILTER LAN PERMIT OUT * * *:1000" for index 0, and so on.
    std::string_view forIndex(int index);

private:
    std::string text_;
    std::size_t numberStart_;
};

// Writes the comment line and filterCount statements on standard output.
void writeFilterList(std::string_view interfaceName, std::int16_t filterCount);
