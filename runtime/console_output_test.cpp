// Writing a line: every answer the system can give to its writes, on the
// test double, and the place a refused write reports.
#include "runtime/console_output.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/test_platform.h"
#include "runtime/test_printers.h"

namespace {

using scripted::full;
using scripted::interrupted;
using scripted::refuses;
using scripted::takes;

constexpr LinePlaces kPlaces{1332, 1336};
constexpr std::string_view kText = "any line's text, thirty-two long";  // 32 bytes

// A refusal's report: its error and place.
std::optional<RuntimeError> refusal(unsigned errorNumber, unsigned place)
{
    return RuntimeError{errorNumber, place};
}

struct Write {
    const char* what;
    std::vector<scripted::Step> steps;
    std::vector<std::size_t> writes;  // the length of each write
    std::size_t written;              // how much of the line the output holds
    int waits = 0;
    std::optional<RuntimeError> refused = {};  // its report, where the line is refused
    std::string text = std::string(kText);
};

// The line written with the write's script: what the output took, each
// write's length, the waits, the report and the end.
void expectWrite(const Write& write)
{
    const std::string line = write.text + "\r\n";
    scripted::start(write.steps);
    const auto status = scripted::endOf([&write] { printLine(write.text, kPlaces); });
    const scripted::Record& done = scripted::record();
    EXPECT_EQ(done.writes, write.writes) << write.what;
    EXPECT_EQ(done.output, line.substr(0, write.written)) << write.what;
    EXPECT_EQ(done.waits, write.waits) << write.what;
    EXPECT_EQ(scripted::reported(), write.refused) << write.what;
    EXPECT_EQ(status, write.refused ? std::optional(2) : std::nullopt) << write.what;
}

TEST(ConsoleOutput, EachAnswerToAWrite)
{
    // The line with its line end is 34 bytes.
    const Write kWrites[] = {
        {"taken whole", {}, {34}, 34, 0, {}},
        // Bytes taken in part: the rest is written, as often as it takes.
        {"taken in part", {takes(5)}, {34, 29}, 34, 0, {}},
        {"taken in part twice", {takes(5), takes(28)}, {34, 29, 1}, 34, 0, {}},
        // An interruption: the same bytes again, at once.
        {"interrupted", {interrupted()}, {34, 34}, 34, 0, {}},
        {"three interruptions",
         {interrupted(), interrupted(), interrupted()},
         {34, 34, 34, 34},
         34},
        // A full output: the same bytes again, after a wait for room.
        {"full", {full()}, {34, 34}, 34, 1, {}},
        {"in part, full, interrupted", {takes(20), full(), interrupted()}, {34, 14, 14, 14}, 34, 1},
        // A refusal reports the text's place while a byte of the text is
        // unwritten, and the line end's after.
        {"refused", {refuses(57)}, {34}, 0, 0, refusal(57, 1332)},
        {"a byte of text to go", {takes(31), refuses(57)}, {34, 3}, 31, 0, refusal(57, 1332)},
        {"refused after the text", {takes(32), refuses(75)}, {34, 2}, 32, 0, refusal(75, 1336)},
        {"refused after the CR", {takes(33), refuses(70)}, {34, 1}, 33, 0, refusal(70, 1336)},
        {"interrupted, refused", {interrupted(), refuses(51)}, {34, 34}, 0, 0, refusal(51, 1332)},
        // A write that takes nothing and names no reason is a full medium,
        // error 61; asking again would only spin.
        {"taking nothing", {takes(0)}, {34}, 0, 0, refusal(61, 1332)},
        {"nothing after the text", {takes(32), takes(0)}, {34, 2}, 32, 0, refusal(61, 1336)},
        // An empty line has only its line end's place.
        {"an empty line refused", {refuses(57)}, {2}, 0, 0, refusal(57, 1336), ""},
        // A text beyond the limit is error 15 at its place, and nothing of
        // it is written; the longest that fits goes out whole, at once.
        {"a text beyond the limit", {}, {}, 0, 0, refusal(15, 1332), std::string(32751, 'A')},
        {"the longest text", {}, {32752}, 32752, 0, {}, std::string(32750, 'A')},
    };
    for (const Write& write : kWrites)
        expectWrite(write);
}

// A line taken in parts of every size: the output holds it once, each
// write after the first beginning where the last one's part ended.
TEST(ConsoleOutput, PartsTakenOfEverySize)
{
    const std::string line = std::string(kText) + "\r\n";
    EXPECT_EQ(scripted::splitsTakenWrongly(
                  Output::standardOutput, [] { printLine(kText, kPlaces); }, line, std::nullopt),
              std::vector<std::string>{});
}

TEST(ConsoleOutput, LineWithItsEndIsWrittenAsItStands)
{
    scripted::start({takes(3)});
    EXPECT_EQ(scripted::endOf([] { printLineWithEnd("ab\r\n", {1, 2}); }), std::nullopt);
    EXPECT_EQ(scripted::record().output, "ab\r\n");
    EXPECT_EQ(scripted::record().writes, (std::vector<std::size_t>{4, 1}));
}

}  // namespace
