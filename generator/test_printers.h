// How the unit tests compare the generator's values, alone or inside a plan,
// and how a failure shows them (GoogleTest and std::variant find these beside
// the types, so in the global namespace). Test code only: the tool itself
// compares none of them, and writes no streams.
#pragma once

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string_view>

#include "generator/command_line.h"
#include "generator/run_plan.h"
#include "runtime/test_printers.h"

// A name is shown byte by byte as a C++ literal, every byte outside
// printable ASCII as \xHH, so that a capital in UTF-8 (C3 84) and one by
// code page 437 (8E) look different. A long name is cut to its two ends;
// its length tells names of one letter repeated apart.
inline void printName(std::string_view name, std::ostream* os)
{
    constexpr std::size_t kShownWhole = 48;
    constexpr std::size_t kShownStart = 32;
    constexpr std::size_t kShownEnd = 8;
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    const auto printBytes = [os, kDigits](std::string_view bytes) {
        bool afterHex = false;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // "\x09" "5", not "\x095", which would be one byte.
            if (afterHex && std::isxdigit(byte) != 0)
                *os << "\" \"";
            afterHex = false;
            if (byte == '"' || byte == '\\') {
                *os << '\\' << c;
            } else if (byte >= 0x20 && byte < 0x7F) {
                *os << c;
            } else {
                *os << "\\x" << kDigits[byte >> 4u] << kDigits[byte & 0xFu];
                afterHex = true;
            }
        }
    };
    *os << '"';
    if (name.size() <= kShownWhole) {
        printBytes(name);
        *os << '"';
        return;
    }
    printBytes(name.substr(0, kShownStart));
    *os << "...";
    printBytes(name.substr(name.size() - kShownEnd));
    *os << "\" (" << name.size() << " bytes)";
}

// The interface of a list whose command line names none, as the tests state
// it apart from the code.
inline constexpr std::string_view kDefaultName = "LAN";

inline bool operator==(const FilterSettings& a, const FilterSettings& b)
{
    return a.interfaceName == b.interfaceName && a.filterCount == b.filterCount;
}

inline bool operator==(const HelpScreen& /*a*/, const HelpScreen& /*b*/)
{
    return true;
}

inline void PrintTo(const FilterSettings& settings, std::ostream* os)
{
    *os << "FilterSettings{name ";
    printName(settings.interfaceName, os);
    *os << ", count " << settings.filterCount << '}';
}

inline void PrintTo(CommandLineError error, std::ostream* os)
{
    switch (error) {
    case CommandLineError::tooManyParameters:
        *os << "CommandLineError::tooManyParameters";
        return;
    case CommandLineError::twoNumbers:
        *os << "CommandLineError::twoNumbers";
        return;
    case CommandLineError::noNumber:
        *os << "CommandLineError::noNumber";
        return;
    }
    *os << "CommandLineError(" << static_cast<int>(error) << ')';
}

inline void PrintTo(const HelpScreen& /*help*/, std::ostream* os)
{
    *os << "HelpScreen{}";
}
