// A second reading of number words, written apart from the tool's own: the
// value is written out in full decimal digits with the point moved by the
// exponent, and its integer part is compared with 32767 as text. The fuzz
// targets hold the tool's answers against it.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// The longest word the fuzz targets hand over.
inline constexpr std::size_t kMaxWordLength = 40000;

// Exponents beyond this are decided by their sign alone. In a word of at
// most kMaxWordLength bytes the first nonzero digit stands fewer than
// kMaxWordLength places from the point, so moving the point further than
// this leaves either a value below 1 or one of thousands of digits.
inline constexpr long kExpansionBound = 50000;

// The parts of a number word's number part, as slices of the word.
struct NumberParts {
    std::string_view integerDigits;
    std::string_view fractionDigits;
    bool negativeExponent = false;
    std::string_view exponentDigits;
};

inline NumberParts numberParts(std::string_view word)
{
    constexpr std::string_view kDigits = "0123456789";
    const auto digitsFrom = [&](std::size_t from) {
        const std::size_t end = word.find_first_not_of(kDigits, from);
        const std::size_t stop = end == std::string_view::npos ? word.size() : end;
        return word.substr(from, stop - from);
    };
    NumberParts parts;
    parts.integerDigits = digitsFrom(0);
    std::size_t next = parts.integerDigits.size();
    if (next < word.size() && word[next] == '.') {
        parts.fractionDigits = digitsFrom(next + 1);
        next += 1 + parts.fractionDigits.size();
    }
    if (next < word.size() && (word[next] == 'E' || word[next] == 'D')) {
        ++next;
        if (next < word.size() && (word[next] == '+' || word[next] == '-')) {
            parts.negativeExponent = word[next] == '-';
            ++next;
        }
        parts.exponentDigits = digitsFrom(next);
    }
    return parts;
}

// The integer part of the word's value, or empty when it is above 32767.
inline std::optional<std::int16_t> readNumber(std::string_view word)
{
    const NumberParts parts = numberParts(word);
    std::string digits = std::string(parts.integerDigits).append(parts.fractionDigits);
    if (digits.find_first_not_of('0') == std::string::npos)
        return 0;  // zero times any power of ten, 0E99999 too

    std::string_view exponentText = parts.exponentDigits;
    exponentText.remove_prefix(std::min(exponentText.find_first_not_of('0'), exponentText.size()));
    long exponent = 0;
    constexpr std::size_t kBoundDigits = 5;  // kExpansionBound has five digits
    if (exponentText.size() > kBoundDigits)
        exponent = kExpansionBound + 1;
    else
        std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (exponent > kExpansionBound) {
        if (parts.negativeExponent)
            return 0;
        return std::nullopt;
    }

    // Where the point stands among all the digits once the exponent has
    // moved it; zeros are written in where it moves past their end.
    const long point = static_cast<long>(parts.integerDigits.size()) +
                       (parts.negativeExponent ? -exponent : exponent);
    if (point <= 0)
        return 0;
    if (static_cast<std::size_t>(point) > digits.size())
        digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    std::string_view integerPart(digits.data(), static_cast<std::size_t>(point));
    integerPart.remove_prefix(std::min(integerPart.find_first_not_of('0'), integerPart.size()));

    // Same length: text order is number order.
    constexpr std::string_view kLargest = "32767";
    if (integerPart.size() > kLargest.size() ||
        (integerPart.size() == kLargest.size() && integerPart > kLargest))
        return std::nullopt;
    int value = 0;
    std::from_chars(integerPart.data(), integerPart.data() + integerPart.size(), value);
    return static_cast<std::int16_t>(value);
}

}  // namespace fuzz
