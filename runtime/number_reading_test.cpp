// Number words as they arrive from the command line, and what they read as.
#include "runtime/number_reading.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Reading {
    int line;
    std::string word;
    std::int16_t value;
};

struct Beyond {
    int line;
    std::string word;
};

// Built when the test runs: a table of std::string at namespace scope would
// be built before main, where an exception could not be caught.
std::vector<Reading> readings()
{
    return {
        // Integer digits, leading zeros, and whatever ends them.
        {__LINE__, "0", 0},
        {__LINE__, "00012", 12},
        {__LINE__, "12ABC", 12},
        {__LINE__, "12%", 12},
        {__LINE__, "5\tX", 5},
        {__LINE__, "1,000", 1},
        {__LINE__, "0X1F", 0},
        {__LINE__, "7-3", 7},
        {__LINE__, "7+3", 7},
        // Fractions are cut off, never rounded.
        {__LINE__, "1.9", 1},
        {__LINE__, "2.5", 2},
        {__LINE__, "0.99999", 0},
        {__LINE__, "5.", 5},
        {__LINE__, "1..5", 1},
        {__LINE__, "1.5.5", 1},
        {__LINE__, "32767.99999999999999999999", 32767},
        {__LINE__, "32767." + std::string(5000, '9'), 32767},
        // Exponents: E or D, an optional sign, any number of digits.
        {__LINE__, "1E3", 1000},
        {__LINE__, "1D2", 100},
        {__LINE__, "2.5E1", 25},
        {__LINE__, "1E+2", 100},
        {__LINE__, "1E", 1},
        {__LINE__, "1E+", 1},
        {__LINE__, "1E-", 1},
        {__LINE__, "1E2E3", 100},
        {__LINE__, "1E2.5", 100},
        {__LINE__, "1E+-2", 1},
        {__LINE__, "1EX", 1},
        {__LINE__, "1E-1", 0},
        {__LINE__, "15E-1", 1},
        {__LINE__, "32767E0", 32767},
        {__LINE__, "3276.7E1", 32767},
        {__LINE__, "327670E-1", 32767},
        {__LINE__, "0.32767E5", 32767},
        {__LINE__, "1E0004", 10000},
        {__LINE__, "1E-99999", 0},
        {__LINE__, "0E99999", 0},
        {__LINE__, "0.0E99999999999999999999", 0},
        {__LINE__, "1E-99999999999999999999", 0},
        {__LINE__, "1E-4933", 0},
        {__LINE__, "12E-4934", 0},
        {__LINE__, "3" + std::string(30000, '0') + "E-30000", 3},
        {__LINE__, std::string(30000, '0') + "32767", 32767},
        {__LINE__, "0." + std::string(30000, '0') + "1E30001", 1},
    };
}

// Words whose value does not fit 16 bits, however far beyond.
std::vector<Beyond> beyondSixteenBits()
{
    return {
        {__LINE__, "32768"},
        {__LINE__, "32767.99999999999999999999E1"},
        {__LINE__, "99999"},
        {__LINE__, "100000"},
        {__LINE__, "1E10"},
        {__LINE__, "1E5000"},
        {__LINE__, "1E65540"},
        {__LINE__, "1E99999999999999999999"},
        {__LINE__, "9" + std::string(400, '9')},
        {__LINE__, "0." + std::string(30000, '0') + "1E30006"},
    };
}

TEST(NumberReading, ReadsTheExactIntegerPart)
{
    for (const Reading& reading : readings()) {
        const testing::ScopedTrace trace(__FILE__, reading.line,
                                         testing::PrintToString(reading.word.substr(0, 60)));
        EXPECT_EQ(readNumberWord(reading.word), reading.value);
    }
}

TEST(NumberReading, ReadsNothingBeyondSixteenBits)
{
    for (const Beyond& beyond : beyondSixteenBits()) {
        const testing::ScopedTrace trace(__FILE__, beyond.line,
                                         testing::PrintToString(beyond.word.substr(0, 60)));
        EXPECT_EQ(readNumberWord(beyond.word), std::nullopt);
    }
}

}  // namespace
