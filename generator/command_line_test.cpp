// Forming the command text, and writing the command-line errors; telling
// the words apart is pinned by the plan's table (run_plan_test.cpp).
#include "generator/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/test_lines.h"
#include "generator/test_places.h"
#include "generator/test_printers.h"

namespace {

// A row of a table of texts: its line, the text, and what it becomes.
struct Case {
    int line;
    std::string text;
    std::string result;
};

std::string formed(std::string_view typed)
{
    std::string commandLine(typed);
    return std::string(formCommandText(commandLine));
}

// Upper-cases `text` as the front of a longer line whose next bytes would
// complete a sequence cut short at the text's end: they must count for
// nothing and stay as they are.
std::string upperCased(std::string_view text)
{
    constexpr std::string_view kAfter = "\xA4\xA4\xA4";
    std::string line = std::string(text) + std::string(kAfter);
    upperCase(std::span<char>(line).first(text.size()));
    EXPECT_EQ(line.substr(text.size()), kAfter) << "changed after " << testing::PrintToString(text);
    return line.substr(0, text.size());
}

TEST(FormCommandText, TrimsBlanksOnlyAndUpperCases)
{
    const Case kForms[] = {
        {__LINE__, "", ""},
        {__LINE__, "   ", ""},
        {__LINE__, "  wan   5  ", "WAN   5"},
        {__LINE__, "\twan\t", "\tWAN\t"},  // a tab is no blank
        {__LINE__, "\r\nx\n", "\r\nX\n"},
        {__LINE__, std::string("a\0b", 3), std::string("A\0B", 3)},
        {__LINE__, "-5 +e .d", "-5 +E .D"},
        {__LINE__, "  \xC3\xA4   1\x84 ", "\xC3\x84   1\x8E"},  // each word by its own bytes
    };
    for (const Case& c : kForms) {
        const testing::ScopedTrace trace(__FILE__, c.line, testing::PrintToString(c.text));
        EXPECT_EQ(formed(c.text), c.result);
    }
}

TEST(FormCommandText, IsThePartOfTheLineBetweenItsBlanks)
{
    std::string commandLine = "  wan 5 ";
    const std::string_view commandText = formCommandText(commandLine);
    EXPECT_EQ(commandText.data(), commandLine.data() + 2);
    EXPECT_EQ(commandLine, "  WAN 5 ");
}

TEST(UpperCase, EachWordByItsOwnBytes)
{
    const Case kCases[] = {
        // Code page 437's bytes where the word is not UTF-8.
        {__LINE__, "az", "AZ"},
        {__LINE__, "\x84\x94\x81\x82\xA4\x86\x87", "\x8E\x99\x9A\x90\xA5\x8F\x80"},
        {__LINE__, "\x91", "\x91"},  // æ stays
        {__LINE__, "\x8E\x99\x9A\x90\xA5\x8F\x80", "\x8E\x99\x9A\x90\xA5\x8F\x80"},
        {__LINE__, "\xFF", "\xFF"},
        {__LINE__, "w\x84n", "W\x8EN"},
        // Not UTF-8, each for one reason alone, most beside a UTF-8 ä: the
        // byte table turns its A4 into A5, where UTF-8 would give C3 84. The
        // bytes that make the reason are none the table changes.
        // No such lead byte: a lone continuation byte, C0 (two bytes for
        // what fits one), F5 (beyond U+10FFFF), FF.
        {__LINE__, "\x80\x84", "\x80\x8E"},
        {__LINE__, "\xC3\xA4\xC0\xAF", "\xC3\xA5\xC0\xAF"},
        {__LINE__, "\xF5\x80\x80\x80\xC3\xA4", "\xF5\x80\x80\x80\xC3\xA5"},
        {__LINE__, "\xC3\xA4\xFF", "\xC3\xA5\xFF"},
        // Where a continuation byte belongs: an ASCII letter, a lead byte.
        {__LINE__, "\xC3\xA4\xC2z", "\xC3\xA5\xC2Z"},
        {__LINE__, "w\xC3\xA4\xC3\xC3", "W\xC3\xA5\xC3\xC3"},
        {__LINE__, "\xC3\xC3\xC3\xA4", "\xC3\xC3\xC3\xA5"},
        // Cut short by the end of the text, which upperCased follows with
        // bytes that would complete it.
        {__LINE__, "\xC3\xA4\xC3", "\xC3\xA5\xC3"},
        {__LINE__, "\xC3\xA4\xE2\x82", "\xC3\xA5\xE2\x90"},
        {__LINE__, "\xC3\xA4\xF0\x9F\x98", "\xC3\xA5\xF0\x9F\x98"},
        // Overlong: U+07FF in three bytes, U+FFFF in four.
        {__LINE__, "\xC3\xA4\xE0\x9F\xBF", "\xC3\xA5\xE0\x9F\xBF"},
        {__LINE__, "\xF0\x8F\xBF\xBF\xC3\xA4", "\xF0\x8F\xBF\xBF\xC3\xA5"},
        // The surrogates U+D800 and U+DFFF; U+110000.
        {__LINE__, "\xC3\xA4\xED\xA0\x80", "\xC3\xA5\xED\xA0\x80"},
        {__LINE__, "\xED\xBF\xBF\xC3\xA4", "\xED\xBF\xBF\xC3\xA5"},
        {__LINE__, "\xC3\xA4\xF4\x90\x80\x80", "\xC3\xA5\xF4\x90\x80\x80"},
        // The letters in UTF-8 where the word is UTF-8.
        {__LINE__, "wän", "WÄN"},
        {__LINE__, "äöüéñåç", "ÄÖÜÉÑÅÇ"},
        {__LINE__, "æøß", "æøß"},  // only the table's letters
        {__LINE__, "ÄÖÜÉÑÅÇ", "ÄÖÜÉÑÅÇ"},
        // Just inside each check: U+0800, U+D7FF, U+E000, U+10000, U+10FFFF.
        {__LINE__, "\xE0\xA0\x80\xC3\xA4", "\xE0\xA0\x80\xC3\x84"},
        {__LINE__, "\xED\x9F\xBF\xC3\xA4", "\xED\x9F\xBF\xC3\x84"},
        {__LINE__, "\xEE\x80\x80\xC3\xA4", "\xEE\x80\x80\xC3\x84"},
        {__LINE__, "\xF0\x90\x80\x80\xC3\xA4", "\xF0\x90\x80\x80\xC3\x84"},
        {__LINE__, "\xC3\xA4\xF4\x8F\xBF\xBF", "\xC3\x84\xF4\x8F\xBF\xBF"},
        {__LINE__, "€a", "€A"},
        {__LINE__, "日本x", "日本X"},
        {__LINE__, "\xC3\xA3", "\xC3\xA3"},  // ã is not in the table
        // Each word by its own bytes.
        // A byte after a number's digits, which its reading ignores, leaves
        // the name's capital in UTF-8; and the other way round.
        {__LINE__, "\xC3\xA4 1\x84", "\xC3\x84 1\x8E"},
        {__LINE__, "1\xFF w\xC3\xA4n", "1\xFF W\xC3\x84N"},
        // A word that is not UTF-8 goes by bytes, the UTF-8 word beside it
        // in UTF-8, whichever comes first.
        {__LINE__, "\xC3\xA4\xFF \xC3\xA4", "\xC3\xA5\xFF \xC3\x84"},
        {__LINE__, "\xC3\xA4 \xC3\xA4\xFF", "\xC3\x84 \xC3\xA5\xFF"},
        {__LINE__, "\x84 \xC3\xA4 \x84", "\x8E \xC3\x84 \x8E"},
        // Only the blank ends a word, any number of them, also around the
        // text; a tab does not.
        {__LINE__, " \xC3\xA4   \x84 ", " \xC3\x84   \x8E "},
        {__LINE__, "\xC3\xA4\t\x84", "\xC3\xA5\t\x8E"},
        // A blank cuts the sequence it falls in: both halves go by bytes.
        {__LINE__, "\xC3 \xA4", "\xC3 \xA5"},
    };
    for (const Case& c : kCases) {
        const testing::ScopedTrace trace(__FILE__, c.line, testing::PrintToString(c.text));
        EXPECT_EQ(upperCased(c.text), c.result);
    }
}

TEST(WriteCommandLineError, EachLineIsOneWriteAtItsOwnPlaces)
{
    struct Error {
        int line;
        CommandLineError error;
        std::vector<std::pair<unsigned, unsigned>> places;
    };
    const Error kErrors[] = {
        {__LINE__, CommandLineError::tooManyParameters, {{813, 817}}},
        {__LINE__, CommandLineError::twoNumbers, {{953, 957}, {968, 972}}},
        {__LINE__, CommandLineError::noNumber, {{1076, 1080}, {1091, 1095}}},
    };
    for (const Error& e : kErrors) {
        const testing::ScopedTrace trace(__FILE__, e.line, testing::PrintToString(e.error));
        const auto write = [&e] { writeCommandLineError(e.error); };
        scripted::start();
        EXPECT_EQ(scripted::endOf(write), std::nullopt);
        const auto lengths = textLengths(scripted::record().output);
        EXPECT_EQ(scripted::record().writes.size(), lengths.size());
        EXPECT_EQ(scripted::placesOfEachLine(write, lengths), e.places);
    }
}

}  // namespace
