// Forming the command text from the command line, and interpreting it: which
// interface the list is for and how many statements it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/program_end.h"

// What the statement list is written for.
struct FilterSettings {
    std::string interfaceName = "LAN";
    std::int16_t filterCount = 1000;

    friend bool operator==(const FilterSettings&, const FilterSettings&) = default;
};

// The errors in a command line, each answered with its own lines.
enum class CommandLineError { tooManyParameters, twoNumbers, noNumber };

// The place number of a command line too long to be held as a text.
inline constexpr unsigned kCommandTextPlace = 100;

// The command line with its leading and trailing blanks removed and its
// letters upper-cased; run-time error 15 when it is too long to hold.
std::variant<std::string, RuntimeError> formCommandText(std::string_view commandLine);

// The trimmed text, upper-cased: a to z always; the accented letters of the
// table in UTF-8 when the text is valid UTF-8, else by their code page 437
// bytes. Same length as the input; no byte becomes a blank.
std::string upperCase(std::string_view text);

// The settings a command text (free of "?") asks for, the error it makes, or
// run-time error 6 for a number word that does not fit 16 bits.
std::variant<FilterSettings, CommandLineError, RuntimeError>
interpretCommandText(std::string_view commandText);

// Writes the lines that answer a command-line error on standard output.
void writeCommandLineError(CommandLineError error);
