// Number words as they arrive from the command line, and what they read as.
#include "runtime/number_reading.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Reading {
    std::string word;
    std::int16_t value;
};

// Built when the test runs: a table of std::string at namespace scope would
// be built before main, where an exception could not be caught.
std::vector<Reading> readings()
{
    return {
        // Integer digits, leading zeros, and whatever ends them.
        {"0", 0},
        {"00012", 12},
        {"12ABC", 12},
        {"12%", 12},
        {"5\tX", 5},
        {"1,000", 1},
        {"0X1F", 0},
        {"7-3", 7},
        {"7+3", 7},
        // Fractions are cut off, never rounded.
        {"1.9", 1},
        {"2.5", 2},
        {"0.99999", 0},
        {"5.", 5},
        {"1..5", 1},
        {"1.5.5", 1},
        {"32767.99999999999999999999", 32767},
        {"32767." + std::string(5000, '9'), 32767},
        // Exponents: E or D, an optional sign, any number of digits.
        {"1E3", 1000},
        {"1D2", 100},
        {"2.5E1", 25},
        {"1E+2", 100},
        {"1E", 1},
        {"1E+", 1},
        {"1E-", 1},
        {"1E2E3", 100},
        {"1E2.5", 100},
        {"1E+-2", 1},
        {"1EX", 1},
        {"1E-1", 0},
        {"15E-1", 1},
        {"32767E0", 32767},
        {"3276.7E1", 32767},
        {"327670E-1", 32767},
        {"0.32767E5", 32767},
        {"1E0004", 10000},
        {"1E-99999", 0},
        {"0E99999", 0},
        {"0.0E99999999999999999999", 0},
        {"1E-99999999999999999999", 0},
        {"1E-4933", 0},
        {"12E-4934", 0},
        {"3" + std::string(30000, '0') + "E-30000", 3},
        {std::string(30000, '0') + "32767", 32767},
        {"0." + std::string(30000, '0') + "1E30001", 1},
    };
}

// Words whose value does not fit 16 bits, however far beyond.
std::vector<std::string> beyondSixteenBits()
{
    return {
        "32768",
        "32767.99999999999999999999E1",
        "99999",
        "100000",
        "1E10",
        "1E5000",
        "1E65540",
        "1E99999999999999999999",
        "9" + std::string(400, '9'),
        "0." + std::string(30000, '0') + "1E30006",
    };
}

TEST(NumberReading, ReadsTheExactIntegerPart)
{
    for (const Reading& reading : readings())
        EXPECT_EQ(readNumberWord(reading.word), reading.value)
            << "word: " << reading.word.substr(0, 60);
}

TEST(NumberReading, ReadsNothingBeyondSixteenBits)
{
    for (const std::string& word : beyondSixteenBits())
        EXPECT_EQ(readNumberWord(word), std::nullopt) << "word: " << word.substr(0, 60);
}

}  // namespace
