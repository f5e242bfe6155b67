// Reading a number word exactly: the decimal digits are never put through a
// floating-point value, so no rounding can carry a fraction over into the
// integer part, and no exponent is too large to decide.
#include "runtime/number_reading.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace {

constexpr std::int16_t kLargest = 32767;

// The result has at most five integer digits; an exponent past this bound
// decides nothing that a bound of this size does not, and cannot overflow.
constexpr long long kExponentBound = 1'000'000'000'000'000LL;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits of a number part, with the point between its integer and its
// fraction digits left out: digit k of the whole number.
struct Significand {
    std::string_view integerDigits;
    std::string_view fractionDigits;

    std::size_t size() const { return integerDigits.size() + fractionDigits.size(); }
    char operator[](std::size_t k) const
    {
        return k < integerDigits.size() ? integerDigits[k]
                                        : fractionDigits[k - integerDigits.size()];
    }
};

// The run of digits in `word` from `position` on; moves `position` past it.
std::string_view digitsAt(std::string_view word, std::size_t& position)
{
    const std::size_t start = position;
    while (position < word.size() && isDigit(word[position]))
        ++position;
    return word.substr(start, position - start);
}

// The exponent after E or D at `position`: a sign, then digits, either of
// which may be missing. Bounded, so that any number of digits is harmless.
long long exponentAt(std::string_view word, std::size_t position)
{
    bool negative = false;
    if (position < word.size() && (word[position] == '+' || word[position] == '-')) {
        negative = word[position] == '-';
        ++position;
    }
    const std::string_view digits = digitsAt(word, position);
    const long long exponent =
        std::accumulate(digits.begin(), digits.end(), 0LL, [](long long sum, char digit) {
            return std::min(sum * 10 + (digit - '0'), kExponentBound);
        });
    return negative ? -exponent : exponent;
}

}  // namespace

std::optional<std::int16_t> readNumberWord(std::string_view numberWord)
{
    std::size_t position = 0;
    Significand digits{digitsAt(numberWord, position), {}};
    if (position < numberWord.size() && numberWord[position] == '.') {
        ++position;
        digits.fractionDigits = digitsAt(numberWord, position);
    }
    long long exponent = 0;
    if (position < numberWord.size() &&
        (numberWord[position] == 'E' || numberWord[position] == 'D'))
        exponent = exponentAt(numberWord, position + 1);

    // Skip the leading zeros: the value is then 0.d1d2d3... times ten to the
    // power of integerDigitCount, and its integer part is the first
    // integerDigitCount digits (zeros past the last one).
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    if (first == digits.size())
        return 0;
    const long long integerDigitCount = static_cast<long long>(digits.integerDigits.size()) -
                                        static_cast<long long>(first) + exponent;
    if (integerDigitCount <= 0)
        return 0;
    // The first digit is not 0, so six or more digits make at least 100000.
    if (integerDigitCount > 5)
        return std::nullopt;

    long value = 0;
    for (long long k = 0; k < integerDigitCount; ++k) {
        const std::size_t index = first + static_cast<std::size_t>(k);
        value = value * 10 + (index < digits.size() ? digits[index] - '0' : 0);
    }
    if (value > kLargest)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}
