// Which place a refused write of a line reports. The writing itself is
// tested on the real executable (tests/blackbox/test_faults.py).
#include "runtime/console_output.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/test_printers.h"

namespace {

struct Refusal {
    std::size_t written;
    std::size_t textLength;
    unsigned place;
};

TEST(ConsoleOutput, RefusedWriteNamesTheTextUntilAllOfItIsWritten)
{
    const LinePlaces places{1332, 1336};
    const Refusal kRefusals[] = {
        {0, 32, 1332},   // nothing of the line
        {31, 32, 1332},  // the text's last byte still to go
        {32, 32, 1336},  // the text written, its line end refused
        {33, 32, 1336},  // 13 written, 10 refused
        {0, 0, 1336},    // an empty line has only its line end
        {1, 0, 1336},
    };
    for (const Refusal& refusal : kRefusals) {
        const RuntimeError error = refusedWrite(61, refusal.written, refusal.textLength, places);
        EXPECT_EQ(error, (RuntimeError{61, refusal.place}))
            << refusal.written << " of " << refusal.textLength;
    }
}

TEST(ConsoleOutputDeathTest, LineBeyondTheTextLimitIsError15AtItsText)
{
    const std::string text(32751, 'A');
    EXPECT_EXIT(printLine(text, {1, 2}), testing::ExitedWithCode(2), "^\nError 15 at pgm-ctr: 1$");
}

}  // namespace
