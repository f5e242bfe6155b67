// Reading the number at the start of a number word from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The whole number at the start of numberWord (upper-cased, first character
// a digit): integer digits, then optionally a point and fraction digits, then
// optionally E or D, a sign and exponent digits; whatever follows is ignored.
// The value is rounded down exactly, however many digits or however large an
// exponent the word holds. Empty when the result does not fit 0 to 32767:
// the caller reports that as run-time error 6 at its own place.
std::optional<std::int16_t> readNumberWord(std::string_view numberWord);
