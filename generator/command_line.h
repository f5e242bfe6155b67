// Forming the command text from the command line, and interpreting it: which
// interface the list is for and how many statements it holds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "runtime/program_end.h"

// What the statement list is written for. The name is a view into the
// command text, or the default.
struct FilterSettings {
    std::string_view interfaceName = "LAN";
    std::int16_t filterCount = 1000;
};

// The errors in a command line, each answered with its own lines.
enum class CommandLineError { tooManyParameters, twoNumbers, noNumber };

// The place number of a command line too long to be held as a text.
inline constexpr unsigned kCommandTextPlace = 100;

// The command line with its leading and trailing blanks removed and each of
// its words upper-cased by its own bytes (upperCase), in place: the part of
// `commandLine` that is the command text.
std::string_view formCommandText(std::span<char> commandLine);

// Upper-cases a text in place, each word (the bytes between blanks) by its
// own bytes: a to z always; the accented letters of the table in UTF-8 in a
// word that is valid UTF-8, else by their code page 437 bytes. No byte
// becomes a blank, and no length changes.
void upperCase(std::span<char> text);

// The settings a command text (as formCommandText makes it, free of "?")
// asks for, the error it makes, or run-time error 6 for a number word that
// does not fit 16 bits.
std::variant<FilterSettings, CommandLineError, RuntimeError>
interpretCommandText(std::string_view commandText);

// Writes the lines that answer a command-line error on standard output.
void writeCommandLineError(CommandLineError error);
