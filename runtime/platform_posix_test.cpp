// The pure parts of the POSIX platform: the command text joined from argv,
// and the error numbers of refused writes.
#include "runtime/platform.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string joined(std::vector<std::string> arguments)
{
    std::vector<char*> argv(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        argv[i] = arguments[i].data();
    return platformCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(PlatformPosix, CommandTextJoinsTheArgumentsWithSingleBlanks)
{
    EXPECT_EQ(joined({"korvelix"}), "");
    EXPECT_EQ(joined({"korvelix", "wan"}), "wan");
    EXPECT_EQ(joined({"korvelix", "wan", "5"}), "wan 5");
    EXPECT_EQ(joined({"korvelix", "", "wan", ""}), " wan ");
    EXPECT_EQ(joined({"korvelix", "a b", "\t"}), "a b \t");
}

TEST(PlatformPosix, RefusedWritesByReason)
{
    struct Refusal {
        int error;
        unsigned number;
    };
    const Refusal kRefusals[] = {
        {EBADF, 51},   {EIO, 57},    {ENOSPC, 61}, {EDQUOT, 61},    {EFBIG, 61},
        {EPIPE, 75},   {EACCES, 75}, {EPERM, 75},  {ENOMEM, 7},     {EROFS, 70},
        {ENOTDIR, 76}, {EXDEV, 74},  {ENXIO, 68},  {EOVERFLOW, 75}, {12345, 75},
    };
    for (const Refusal& refusal : kRefusals)
        EXPECT_EQ(errorNumberForSystemError(refusal.error), refusal.number)
            << "errno " << refusal.error;
}

}  // namespace
