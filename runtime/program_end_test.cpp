// The two ends of a run, each in a process of its own.
#include "runtime/program_end.h"

#include <gtest/gtest.h>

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

TEST(ProgramEndDeathTest, EndProgramExitsWithTheLowBitsOfTheExitCode)
{
    EXPECT_EXIT(endProgram(0), testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(endProgram(1), testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(endProgram(257), testing::ExitedWithCode(1), "^$");
}

TEST(ProgramEndDeathTest, RuntimeErrorReportsOnStandardErrorAndExitsWith2)
{
    EXPECT_EXIT(raiseRuntimeError({6, 889}), testing::ExitedWithCode(2),
                "^\nError 6 at pgm-ctr: 889$");
}

}  // namespace
