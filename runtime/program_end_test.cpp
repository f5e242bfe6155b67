// The two ends of a run, on the test double: the report on standard error,
// given all its bytes however the output answers, and the status.
#include "runtime/program_end.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/test_platform.h"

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
        EXPECT_EQ(scripted::record().standardError, "") << end.first;
        EXPECT_EQ(scripted::record().writes.size(), 0u) << end.first;
    }
}

TEST(ProgramEnd, RuntimeErrorReportsOnStandardErrorAndEndsWith2)
{
    scripted::start();
    EXPECT_EQ(scripted::endOf([] { raiseRuntimeError({6, 889}); }), 2);
    EXPECT_EQ(scripted::record().standardError, "\nError 6 at pgm-ctr: 889");
    EXPECT_EQ(scripted::record().writes.size(), 0u);  // nothing on standard output
}

using scripted::full;
using scripted::interrupted;
using scripted::refuses;
using scripted::takes;

constexpr std::string_view kReport = "\nError 61 at pgm-ctr: 1336";

// The report taken in parts of every size: standard error holds it once,
// each write after the first beginning where the last one's part ended.
TEST(ProgramEnd, ReportTakenInPartsOfEverySize)
{
    EXPECT_EQ(scripted::splitsTakenWrongly(
                  Output::standardError,
                  [] {
                      raiseRuntimeError({61, 1336});
                  },
                  kReport, 2),
              std::vector<std::string>{});
}

// Every other answer of standard error to the report: an interruption and a
// full output are written again, a refusal or a write that takes nothing
// ends the report where it stands; the run ends with status 2 all the same.
TEST(ProgramEnd, ReportOnEachAnswerOfStandardError)
{
    const std::size_t length = kReport.size();
    const struct {
        const char* what;
        std::vector<scripted::Step> steps;
        std::vector<std::size_t> writes;
        std::size_t written;
        int waits;
    } kAnswers[] = {
        {"interrupted", {interrupted()}, {length, length}, length, 0},
        {"full", {full(), full()}, {length, length, length}, length, 2},
        {"in part, full", {takes(3), full()}, {length, length - 3, length - 3}, length, 1},
        {"refused", {refuses(75)}, {length}, 0, 0},
        {"in part, refused", {takes(5), refuses(75)}, {length, length - 5}, 5, 0},
        {"taking nothing", {takes(0)}, {length}, 0, 0},
        {"in part, nothing", {takes(7), takes(0)}, {length, length - 7}, 7, 0},
    };
    for (const auto& answer : kAnswers) {
        scripted::start({}, answer.steps);
        EXPECT_EQ(scripted::endOf([] { raiseRuntimeError({61, 1336}); }), 2) << answer.what;
        EXPECT_EQ(scripted::record().standardError, kReport.substr(0, answer.written))
            << answer.what;
        EXPECT_EQ(scripted::record().errorWrites, answer.writes) << answer.what;
        EXPECT_EQ(scripted::record().waits, answer.waits) << answer.what;
    }
}

}  // namespace
