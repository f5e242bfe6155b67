// The lines of the statement list.
#include "generator/filter_list.h"

#include <gtest/gtest.h>

namespace {

TEST(CommentLine, NamesTheCountAndTheInterface)
{
    EXPECT_EQ(std::get<std::string>(commentLine("LAN", 1000)),
              "; Creating 1000 filters for interface LAN");
    EXPECT_EQ(std::get<std::string>(commentLine("WAN", 0)),
              "; Creating 0 filters for interface WAN");
    EXPECT_EQ(std::get<std::string>(commentLine("", 7)), "; Creating 7 filters for interface ");
}

TEST(CommentLine, LongestNameThatFitsAndOneMoreByte)
{
    // The comment line around a 32,712-byte name is exactly 32,750 bytes.
    const std::string name(32712, 'N');
    EXPECT_EQ(std::get<std::string>(commentLine(name, 1000)).size(), 32750u);
    EXPECT_EQ(std::get<RuntimeError>(commentLine(name + "N", 1000)), (RuntimeError{15, 1252}));
    EXPECT_EQ(std::get<std::string>(commentLine(name + "NNN", 0)).size(), 32750u);
    EXPECT_EQ(std::get<RuntimeError>(commentLine(name + "NNNN", 0)), (RuntimeError{15, 1252}));
}

TEST(StatementLine, CountsUpFrom1000)
{
    StatementLine statement("WAN");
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
    StatementLine statement(name);
    statement.countUp();
    EXPECT_EQ(statement.text(), "FILTER " + name + " PERMIT OUT * * *:1001");
}

}  // namespace
