// The lines of the statement list, and the place of each of its writes.
#include "generator/filter_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/platform_scripted.h"

namespace {

std::string commentLine(std::string_view name, std::int16_t count)
{
    std::vector<char> storage(kMaxLineLength);
    return std::string(buildCommentLine(storage, name, count));
}

TEST(CommentLine, NamesTheCountAndTheInterface)
{
    struct Case {
        std::string_view name;
        std::int16_t count;
        std::string_view text;
    };
    const Case kCases[] = {
        {"DMZ", 1000, "; Creating 1000 filters for interface DMZ"},
        {"WAN", 0, "; Creating 0 filters for interface WAN"},
        {"WAN", 7, "; Creating 7 filters for interface WAN"},
        {"WAN", 42, "; Creating 42 filters for interface WAN"},
        {"WAN", 999, "; Creating 999 filters for interface WAN"},
        {"", 7, "; Creating 7 filters for interface "},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(commentLine(c.name, c.count), std::string(c.text) + "\r\n") << c.text;
        EXPECT_EQ(commentLineLength(c.name, c.count), c.text.size()) << c.text;
    }
}

TEST(CommentLine, LongestNameThatFitsFillsTheStorage)
{
    // The comment line around a 32,712-byte name is exactly 32,750 bytes.
    const std::string name(32712, 'N');
    EXPECT_EQ(commentLineLength(name, 1000), 32750u);
    EXPECT_EQ(commentLine(name, 1000).size(), kMaxLineLength);
    EXPECT_EQ(commentLineLength(name + "NNN", 0), 32750u);
    EXPECT_EQ(commentLineLength(name + "NNNN", 0), 32751u);
}

TEST(StatementLine, CountsUpFrom1000)
{
    std::vector<char> storage(kMaxLineLength);
    StatementLine statement(storage, "WAN");
    EXPECT_EQ(statement.text(), "FILTER WAN PERMIT OUT * * *:1000");
    // Carries through one, two and three digits on the way to the end of
    // the longest list, and one line past it.
    const std::pair<int, std::string_view> kNumbers[] = {
        {1, "1001"},   {9, "1009"},   {10, "1010"},   {99, "1099"},
        {100, "1100"}, {999, "1999"}, {1000, "2000"},
    };
    int counted = 0;
    for (const auto& [index, number] : kNumbers) {
        for (; counted < index; ++counted)
            statement.countUp();
        const std::string text = "FILTER WAN PERMIT OUT * * *:" + std::string(number);
        EXPECT_EQ(statement.text(), text);
        EXPECT_EQ(statement.withLineEnd(), text + "\r\n");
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
    EXPECT_EQ(statement.text(), "FILTER " + name + " PERMIT OUT * * *:1001");
}

TEST(StatementLine, LongestNameFitsTheStorage)
{
    const std::string name(32712, 'N');
    std::vector<char> storage(kMaxLineLength);
    const StatementLine statement(storage, name);
    EXPECT_EQ(statement.withLineEnd().size(), 32712u + 29u + 2u);
    EXPECT_EQ(statement.withLineEnd().substr(32712 + 7), " PERMIT OUT * * *:1000\r\n");
}

TEST(FilterList, EachLineIsOneWriteAtItsOwnPlaces)
{
    // The comment line at 1252 / 1256, every statement at 1332 / 1336.
    const auto write = [] { writeFilterList("WAN", 3); };
    scripted::start();
    EXPECT_EQ(scripted::endOf(write), std::nullopt);
    EXPECT_EQ(scripted::record().output, "; Creating 3 filters for interface WAN\r\n"
                                         "FILTER WAN PERMIT OUT * * *:1000\r\n"
                                         "FILTER WAN PERMIT OUT * * *:1001\r\n"
                                         "FILTER WAN PERMIT OUT * * *:1002\r\n");
    EXPECT_EQ(scripted::record().handedOver, (std::vector<std::size_t>{40, 34, 34, 34}));
    const std::vector<std::pair<unsigned, unsigned>> kPlaces{
        {1252, 1256}, {1332, 1336}, {1332, 1336}, {1332, 1336}};
    EXPECT_EQ(scripted::placesOfEachLine(write, {38, 32, 32, 32}), kPlaces);
}

TEST(FilterList, NoStatementsIsTheCommentLineAlone)
{
    scripted::start();
    EXPECT_EQ(scripted::endOf([] { writeFilterList("DMZ", 0); }), std::nullopt);
    EXPECT_EQ(scripted::record().output, "; Creating 0 filters for interface DMZ\r\n");
}

}  // namespace
