// The POSIX platform in process: the command text joined from argv, the
// run-time error number of every errno against the manual page's list, and
// which refusals are written again. Its writes and waits on real outputs are
// tested on the built executable (tests/blackbox).
#include "runtime/platform.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/program_end.h"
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

// The manual page's list of error numbers, as its source says it: each
// ".It N" begins a number, each ".Er NAME" under it names an errno.
struct PageList {
    std::map<std::string, unsigned> numbers;  // by errno name
    unsigned other = 0;                       // "and every other error code"
    unsigned writeTakingNothing = 0;          // "a write that takes no bytes"
};

PageList readManualPage()
{
    std::ifstream page(KORVELIX_MANUAL_PAGE);
    PageList list;
    bool inList = false;
    unsigned number = 0;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with("The error number"))
            inList = true;
        if (!inList)
            continue;
        if (line == ".El")
            break;
        if (line.starts_with(".It "))
            number = static_cast<unsigned>(std::stoul(line.substr(4)));
        else if (line.starts_with(".Er "))
            list.numbers[line.substr(4, line.find(' ', 4) - 4)] = number;
        else if (line.starts_with("and every other"))
            list.other = number;
        else if (line.find("a write that takes no bytes") != std::string::npos)
            list.writeTakingNothing = number;
    }
    return list;
}

// Every errno that glibc names, but the two that are waited out, not
// reported: an interruption and a full output.
std::vector<int> reportedErrnos()
{
    std::vector<int> codes;
    for (int code = 1; code < 4096; ++code)
        if (strerrorname_np(code) != nullptr && code != EINTR && code != EAGAIN)
            codes.push_back(code);
    return codes;
}

TEST(PlatformPosix, EveryErrnoGivesTheNumberTheManualPageLists)
{
    const PageList page = readManualPage();
    ASSERT_GE(page.numbers.size(), 20u) << "no list of error numbers in " KORVELIX_MANUAL_PAGE;
    EXPECT_EQ(page.other, 75u);
    EXPECT_EQ(page.writeTakingNothing, kDiskFullError);
    const std::vector<int> codes = reportedErrnos();
    EXPECT_GT(codes.size(), 100u);
    for (const int code : codes) {
        const auto listed = page.numbers.find(strerrorname_np(code));
        const unsigned expected = listed == page.numbers.end() ? page.other : listed->second;
        EXPECT_EQ(errorNumberForSystemError(code), expected) << strerrorname_np(code);
    }
}

// Standard output put on /dev/null for a test, which always has room, and
// put back afterwards.
class OutputOnDevNull {
public:
    OutputOnDevNull() : saved_(dup(STDOUT_FILENO))
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~OutputOnDevNull()
    {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    OutputOnDevNull(const OutputOnDevNull&) = delete;
    OutputOnDevNull& operator=(const OutputOnDevNull&) = delete;

private:
    int saved_;
};

TEST(PlatformPosix, OnlyAnInterruptionAndAFullOutputAreWrittenAgain)
{
    const OutputOnDevNull output;
    EXPECT_TRUE(waitToWriteAgain(EINTR));
    EXPECT_TRUE(waitToWriteAgain(EAGAIN));  // after a wait for room, which there is
    for (const int final : {EBADF, EIO, ENOSPC, EPIPE, EFBIG, EINVAL, EPERM})
        EXPECT_FALSE(waitToWriteAgain(final)) << strerrorname_np(final);
}

}  // namespace
