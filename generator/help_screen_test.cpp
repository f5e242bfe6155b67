// The help check and the shape of the help screen; its exact bytes are
// pinned by the black-box tests.
#include "generator/help_screen.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpScreen, AQuestionMarkAnywhereAsksForHelp)
{
    const std::pair<std::string_view, bool> kCases[] = {
        {"?", true},   {"LAN ?", true}, {"?5", true},     {"A B C ?", true},
        {"5?6", true}, {"", false},     {"LAN 5", false}, {"\xBF", false},
    };
    for (const auto& [commandText, asks] : kCases)
        EXPECT_EQ(helpRequested(commandText), asks) << commandText;
}

TEST(HelpScreen, NineteenLinesWithoutTrailingBlanks)
{
    const auto lines = helpScreenLines();
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "KORVELIX version 20050213");
    std::size_t longest = 0;
    for (const std::string_view line : lines) {
        EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
        longest = std::max(longest, line.size());
    }
    EXPECT_EQ(longest, 70u);
}

TEST(HelpScreen, PlacesOfTheFirstAndLastLines)
{
    EXPECT_EQ(helpLinePlaces(1).text, 360u);
    EXPECT_EQ(helpLinePlaces(1).lineEnd, 364u);
    EXPECT_EQ(helpLinePlaces(2).text, 375u);
    EXPECT_EQ(helpLinePlaces(19).text, 630u);
    EXPECT_EQ(helpLinePlaces(19).lineEnd, 634u);
}

}  // namespace
