// The two ends of a run, on the scripted platform: the report on the screen
// and the status.
#include "runtime/program_end.h"

#include <gtest/gtest.h>

#include "runtime/platform_scripted.h"

namespace {

TEST(ProgramEnd, ReportFormat)
{
    const std::pair<RuntimeError, std::string_view> kReports[] = {
        {{6, 1170}, "\nError 6 at pgm-ctr: 1170"},
        {{241, 0}, "\nError 241 at pgm-ctr: 0"},
        {{15, 100}, "\nError 15 at pgm-ctr: 100"},
        // The largest numbers fill the report's storage exactly.
        {{4294967295U, 4294967295U}, "\nError 4294967295 at pgm-ctr: 4294967295"},
    };
    for (const auto& [error, text] : kReports)
        EXPECT_EQ(RuntimeErrorReport(error).text(), text);
}

TEST(ProgramEnd, EndProgramEndsWithTheLowBitsOfTheExitCode)
{
    const std::pair<std::int16_t, int> kEnds[] = {{0, 0}, {1, 1}, {2, 2}, {257, 1}, {-1, 255}};
    for (const auto& end : kEnds) {
        scripted::start();
        EXPECT_EQ(scripted::endOf([&end] { endProgram(end.first); }), end.second) << end.first;
        EXPECT_EQ(scripted::record().screen, "") << end.first;
        EXPECT_EQ(scripted::record().handedOver.size(), 0u) << end.first;
    }
}

TEST(ProgramEnd, RuntimeErrorReportsOnTheScreenAndEndsWith2)
{
    scripted::start();
    EXPECT_EQ(scripted::endOf([] { raiseRuntimeError({6, 889}); }), 2);
    EXPECT_EQ(scripted::record().screen, "\nError 6 at pgm-ctr: 889");
    EXPECT_EQ(scripted::record().handedOver.size(), 0u);  // nothing on standard output
}

}  // namespace
