// The lines of the statement list, and the place of each of its writes. The
// lines' texts are stated here once, for all the unit tests (test_lines.h).
#include "generator/filter_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/test_lines.h"
#include "generator/test_places.h"

// The longest text a line of the list may have, its line end aside.
constexpr std::size_t kTextLimit = 32750;

std::string expectedCommentLine(int count, std::string_view name)
{
    return "; Creating " + std::to_string(count) + " filters for interface " + std::string(name);
}

std::string expectedStatementLine(std::string_view name, std::string_view number)
{
    return "FILTER " + std::string(name) + " PERMIT OUT * * *:" + std::string(number);
}

std::size_t longestNameFor(int count)
{
    return kTextLimit - expectedCommentLine(count, "").size();
}

namespace {

std::string commentLine(std::string_view name, std::int16_t count)
{
    std::vector<char> storage(kMaxLineLength);
    return std::string(buildCommentLine(storage, name, count));
}

TEST(CommentLine, NamesTheCountAndTheInterface)
{
    struct Case {
        int line;
        std::string_view name;
        std::int16_t count;
    };
    const Case kCases[] = {
        {__LINE__, "DMZ", 1000}, {__LINE__, "WAN", 0},   {__LINE__, "WAN", 7},
        {__LINE__, "WAN", 42},   {__LINE__, "WAN", 999}, {__LINE__, "", 7},
    };
    for (const Case& c : kCases) {
        const testing::ScopedTrace trace(
            __FILE__, c.line, testing::PrintToString(c.name) + ", " + std::to_string(c.count));
        const std::string text = expectedCommentLine(c.count, c.name);
        EXPECT_EQ(commentLine(c.name, c.count), text + "\r\n");
        EXPECT_EQ(commentLineLength(c.name, c.count), text.size());
    }
}

TEST(CommentLine, LongestNameThatFitsFillsTheStorage)
{
    const std::string name(longestNameFor(1000), 'N');
    EXPECT_EQ(commentLineLength(name, 1000), kTextLimit);
    EXPECT_EQ(commentLine(name, 1000).size(), kTextLimit + 2);
    // With no statements the count is three digits shorter.
    const std::string nameOfNone(longestNameFor(0), 'N');
    EXPECT_EQ(commentLineLength(nameOfNone, 0), kTextLimit);
    EXPECT_EQ(commentLineLength(nameOfNone + "N", 0), kTextLimit + 1);
}

TEST(StatementLine, CountsUpFrom1000)
{
    std::vector<char> storage(kMaxLineLength);
    StatementLine statement(storage, "WAN");
    EXPECT_EQ(statement.text(), expectedStatementLine("WAN", "1000"));
    // Carries through one, two and three digits on the way to the end of
    // the longest list, and one line past it.
    struct Number {
        int line;
        int index;
        std::string_view digits;
    };
    const Number kNumbers[] = {
        {__LINE__, 1, "1001"},    {__LINE__, 9, "1009"},   {__LINE__, 10, "1010"},
        {__LINE__, 99, "1099"},   {__LINE__, 100, "1100"}, {__LINE__, 999, "1999"},
        {__LINE__, 1000, "2000"},
    };
    int counted = 0;
    for (const Number& number : kNumbers) {
        const testing::ScopedTrace trace(__FILE__, number.line, number.digits);
        for (; counted < number.index; ++counted)
            statement.countUp();
        EXPECT_EQ(statement.withLineEnd(), expectedStatementLine("WAN", number.digits) + "\r\n");
        EXPECT_EQ(std::string(statement.text()) + "\r\n", statement.withLineEnd());
    }
}

TEST(StatementLine, NameIsCarriedByteForByte)
{
    // A name ending in digits and 9s: counting touches only the number.
    const std::string name("A\0\t\r\n\x1A\xFF"
                           "99",
                           9);
    std::vector<char> storage(kMaxLineLength);
    StatementLine statement(storage, name);
    statement.countUp();
    EXPECT_EQ(statement.text(), expectedStatementLine(name, "1001"));
}

TEST(StatementLine, LongestNameFitsTheStorage)
{
    const std::string name(longestNameFor(1000), 'N');
    std::vector<char> storage(kMaxLineLength);
    const StatementLine statement(storage, name);
    EXPECT_EQ(statement.withLineEnd(), expectedStatementLine(name, "1000") + "\r\n");
}

TEST(FilterList, EachLineIsOneWriteAtItsOwnPlaces)
{
    // The comment line at 1252 / 1256, every statement at 1332 / 1336.
    const auto write = [] { writeFilterList("WAN", 3); };
    scripted::start();
    EXPECT_EQ(scripted::endOf(write), std::nullopt);
    std::string expected = expectedCommentLine(3, "WAN") + "\r\n";
    for (const std::string_view number : {"1000", "1001", "1002"})
        expected += expectedStatementLine("WAN", number) + "\r\n";
    EXPECT_EQ(scripted::record().output, expected);
    // Each line, whatever its text, in one write of its own.
    const std::vector<std::size_t> lengths = textLengths(scripted::record().output);
    std::vector<std::size_t> writes(lengths.size());
    std::transform(lengths.begin(), lengths.end(), writes.begin(),
                   [](std::size_t length) { return length + 2; });
    EXPECT_EQ(scripted::record().writes, writes);
    const std::vector<std::pair<unsigned, unsigned>> kPlaces{
        {1252, 1256}, {1332, 1336}, {1332, 1336}, {1332, 1336}};
    EXPECT_EQ(scripted::placesOfEachLine(write, lengths), kPlaces);
}

TEST(FilterList, NoStatementsIsTheCommentLineAlone)
{
    scripted::start();
    EXPECT_EQ(scripted::endOf([] { writeFilterList("DMZ", 0); }), std::nullopt);
    EXPECT_EQ(scripted::record().output, expectedCommentLine(0, "DMZ") + "\r\n");
}

}  // namespace
