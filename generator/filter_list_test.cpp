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

TEST(StatementLine, EachIndexChangesOnlyTheNumber)
{
    StatementLine statement("WAN");
    EXPECT_EQ(statement.forIndex(0), "FILTER WAN PERMIT OUT * * *:1000");
    EXPECT_EQ(statement.forIndex(1), "FILTER WAN PERMIT OUT * * *:1001");
    EXPECT_EQ(statement.forIndex(999), "FILTER WAN PERMIT OUT * * *:1999");
    EXPECT_EQ(statement.forIndex(5), "FILTER WAN PERMIT OUT * * *:1005");
}

TEST(StatementLine, NameIsCarriedByteForByte)
{
    const std::string name("A\0\t\r\n\x1A\xFF", 7);
    StatementLine statement(name);
    EXPECT_EQ(statement.forIndex(0), "FILTER " + name + " PERMIT OUT * * *:1000");
}

}  // namespace
