// Writing a line: every answer the system can give to its writes, on the
// scripted platform, and the place a refused write reports.
#include "runtime/console_output.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/platform_scripted.h"

namespace {

using scripted::full;
using scripted::interrupted;
using scripted::refuses;
using scripted::takes;

constexpr LinePlaces kPlaces{1332, 1336};
constexpr std::string_view kText = "FILTER WAN PERMIT OUT * * *:1000";  // 32 bytes

struct Write {
    const char* what;
    std::vector<scripted::Step> steps;
    std::vector<std::size_t> handedOver;  // the length of each write
    std::size_t written;                  // how much of the line the output holds
    int waits;
    std::optional<std::string> report;  // the report, where the line is refused
};

// The line written with the write's script: what the output took, each
// write's length, the waits, the report and the end.
void expectWrite(const Write& write)
{
    const std::string line = std::string(kText) + "\r\n";
    scripted::start(write.steps);
    const auto status = scripted::endOf([] { printLine(kText, kPlaces); });
    const scripted::Record& done = scripted::record();
    EXPECT_EQ(done.handedOver, write.handedOver) << write.what;
    EXPECT_EQ(done.output, line.substr(0, write.written)) << write.what;
    EXPECT_EQ(done.waits, write.waits) << write.what;
    EXPECT_EQ(done.screen, write.report.value_or("")) << write.what;
    EXPECT_EQ(status, write.report ? std::optional(2) : std::nullopt) << write.what;
}

TEST(ConsoleOutput, EachAnswerToAWrite)
{
    // The line with its line end is 34 bytes.
    const Write kWrites[] = {
        {"taken whole", {}, {34}, 34, 0, std::nullopt},
        // Bytes taken in part: the rest is handed over, as often as it takes.
        {"taken in part", {takes(5)}, {34, 29}, 34, 0, std::nullopt},
        {"taken in part twice", {takes(5), takes(28)}, {34, 29, 1}, 34, 0, std::nullopt},
        // An interruption: the same bytes again, at once.
        {"interrupted", {interrupted()}, {34, 34}, 34, 0, std::nullopt},
        {"interrupted three times",
         {interrupted(), interrupted(), interrupted()},
         {34, 34, 34, 34},
         34,
         0,
         std::nullopt},
        // A full output: the same bytes again, after a wait for room.
        {"full", {full()}, {34, 34}, 34, 1, std::nullopt},
        {"in part, then full, then interrupted",
         {takes(20), full(), interrupted()},
         {34, 14, 14, 14},
         34,
         1,
         std::nullopt},
        // A refusal reports the text's place while a byte of the text is
        // unwritten, and the line end's after.
        {"refused", {refuses(57)}, {34}, 0, 0, "\nError 57 at pgm-ctr: 1332"},
        {"refused after all but the text's last byte",
         {takes(31), refuses(57)},
         {34, 3},
         31,
         0,
         "\nError 57 at pgm-ctr: 1332"},
        {"refused after the text",
         {takes(32), refuses(75)},
         {34, 2},
         32,
         0,
         "\nError 75 at pgm-ctr: 1336"},
        {"refused after the CR",
         {takes(33), refuses(70)},
         {34, 1},
         33,
         0,
         "\nError 70 at pgm-ctr: 1336"},
        {"refused after an interruption",
         {interrupted(), refuses(51)},
         {34, 34},
         0,
         0,
         "\nError 51 at pgm-ctr: 1332"},
        // A write that takes nothing and names no reason is a full medium,
        // error 61; asking again would only spin.
        {"taking nothing", {takes(0)}, {34}, 0, 0, "\nError 61 at pgm-ctr: 1332"},
        {"taking nothing after the text",
         {takes(32), takes(0)},
         {34, 2},
         32,
         0,
         "\nError 61 at pgm-ctr: 1336"},
    };
    for (const Write& write : kWrites)
        expectWrite(write);
}

TEST(ConsoleOutput, EmptyLineHasOnlyItsLineEndsPlace)
{
    scripted::start({refuses(57)});
    EXPECT_EQ(scripted::endOf([] { printLine("", kPlaces); }), 2);
    EXPECT_EQ(scripted::record().handedOver, std::vector<std::size_t>{2});
    EXPECT_EQ(scripted::record().screen, "\nError 57 at pgm-ctr: 1336");
}

TEST(ConsoleOutput, LineWithItsEndIsWrittenAsItStands)
{
    scripted::start({takes(3)});
    EXPECT_EQ(scripted::endOf([] { printLineWithEnd("ab\r\n", {1, 2}); }), std::nullopt);
    EXPECT_EQ(scripted::record().output, "ab\r\n");
    EXPECT_EQ(scripted::record().handedOver, (std::vector<std::size_t>{4, 1}));
}

TEST(ConsoleOutput, LineBeyondTheTextLimitIsError15AtItsText)
{
    const std::string text(32751, 'A');
    scripted::start();
    EXPECT_EQ(scripted::endOf([&] { printLine(text, {1, 2}); }), 2);
    EXPECT_EQ(scripted::record().handedOver, std::vector<std::size_t>{});
    EXPECT_EQ(scripted::record().screen, "\nError 15 at pgm-ctr: 1");
    // The longest text that fits goes out whole, in one write.
    scripted::start();
    EXPECT_EQ(scripted::endOf([&] { printLine(text.substr(1), {1, 2}); }), std::nullopt);
    EXPECT_EQ(scripted::record().handedOver, std::vector<std::size_t>{32752});
}

}  // namespace
