// The help check, the shape of the help screen and the place of each of its
// writes; its exact bytes are pinned by the black-box tests.
#include "generator/help_screen.h"

#include <gtest/gtest.h>

#include "generator/test_places.h"

namespace {

TEST(HelpScreen, AQuestionMarkAnywhereAsksForHelp)
{
    struct Case {
        int line;
        std::string_view commandText;
        bool asks;
    };
    const Case kCases[] = {
        {__LINE__, "?", true},       {__LINE__, "WAN ?", true}, {__LINE__, "?5", true},
        {__LINE__, "A B C ?", true}, {__LINE__, "5?6", true},   {__LINE__, "", false},
        {__LINE__, "WAN 5", false},  {__LINE__, "\xBF", false},
    };
    for (const Case& c : kCases) {
        const testing::ScopedTrace trace(__FILE__, c.line, testing::PrintToString(c.commandText));
        EXPECT_EQ(helpRequested(c.commandText), c.asks);
    }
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

TEST(HelpScreen, EachLineIsOneWriteAtItsOwnPlaces)
{
    // Line L writes its text at 360 + 15 (L - 1) and its line end 4 after;
    // an empty line (2, 6, 9, 11, 16) has only its line end's place.
    std::vector<std::size_t> lengths;
    std::vector<std::pair<unsigned, unsigned>> places;
    for (const std::string_view line : helpScreenLines()) {
        const auto text = 360 + 15 * static_cast<unsigned>(lengths.size());
        places.emplace_back(line.empty() ? text + 4 : text, text + 4);
        lengths.push_back(line.size());
    }
    EXPECT_EQ(scripted::placesOfEachLine(writeHelpScreen, lengths), places);
    EXPECT_EQ(places.back(), std::pair(630u, 634u));
    EXPECT_EQ(places[1], std::pair(379u, 379u));
}

}  // namespace
