// The command text joined from argv on POSIX systems. The writes and their
// error numbers are tested on the real executable (tests/blackbox).
#include "runtime/platform.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/text_limit.h"

namespace {

std::optional<std::string> joined(std::vector<std::string> arguments,
                                  std::size_t capacity = kMaxTextLength)
{
    std::vector<char*> argv(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        argv[i] = arguments[i].data();
    std::vector<char> storage(capacity);
    const auto line = readCommandLine(static_cast<int>(argv.size()), argv.data(), storage);
    if (!line)
        return std::nullopt;
    EXPECT_EQ(line->data(), storage.data());
    return std::string(line->begin(), line->end());
}

TEST(PlatformPosix, CommandTextJoinsTheArgumentsWithSingleBlanks)
{
    const std::pair<std::vector<std::string>, std::string> kCases[] = {
        {{"korvelix"}, ""},
        {{"korvelix", "wan"}, "wan"},
        {{"korvelix", "wan", "5"}, "wan 5"},
        {{"korvelix", "", "wan", ""}, " wan "},
        {{"korvelix", "a b", "\t"}, "a b \t"},
    };
    for (const auto& [arguments, text] : kCases)
        EXPECT_EQ(joined(arguments), text) << text;
}

TEST(PlatformPosix, CommandLineLongerThanItsStorageIsRefused)
{
    // The blanks between the words count: the limit is on the joined text.
    const std::string half(16375, 'a');
    EXPECT_EQ(joined({"korvelix", std::string(32750, 'a')}), std::string(32750, 'a'));
    EXPECT_EQ(joined({"korvelix", std::string(32751, 'a')}), std::nullopt);
    EXPECT_EQ(joined({"korvelix", half, half}), std::nullopt);
    EXPECT_EQ(joined({"korvelix", half, half.substr(1)}), half + " " + half.substr(1));
    EXPECT_EQ(joined({"korvelix", "", ""}, 0), std::nullopt);
    EXPECT_EQ(joined({"korvelix", ""}, 0), "");
}

}  // namespace
