// Forming the command text, and writing the command-line errors; telling
// the words apart is pinned by the plan's table (run_plan_test.cpp).
#include "generator/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/test_printers.h"
#include "runtime/platform_scripted.h"

namespace {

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
    const std::pair<std::string, std::string> kForms[] = {
        {"", ""},
        {"   ", ""},
        {"  wan   5  ", "WAN   5"},
        {"\twan\t", "\tWAN\t"},  // a tab is no blank
        {"\r\nx\n", "\r\nX\n"},
        {std::string("a\0b", 3), std::string("A\0B", 3)},
        {"-5 +e .d", "-5 +E .D"},
        {"  \xC3\xA4   1\x84 ", "\xC3\x84   1\x8E"},  // each word by its own bytes
    };
    for (const auto& [commandLine, commandText] : kForms)
        EXPECT_EQ(formed(commandLine), commandText) << testing::PrintToString(commandLine);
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
    const std::pair<std::string, std::string> kCases[] = {
        // Code page 437's bytes where the word is not UTF-8.
        {"az", "AZ"},
        {"\x84\x94\x81\x82\xA4\x86\x87", "\x8E\x99\x9A\x90\xA5\x8F\x80"},
        {"\x91", "\x91"},  // æ stays
        {"\x8E\x99\x9A\x90\xA5\x8F\x80", "\x8E\x99\x9A\x90\xA5\x8F\x80"},
        {"\xFF", "\xFF"},
        {"w\x84n", "W\x8EN"},
        // Not UTF-8, each for one reason alone, most beside a UTF-8 ä: the
        // byte table turns its A4 into A5, where UTF-8 would give C3 84. The
        // bytes that make the reason are none the table changes.
        // No such lead byte: a lone continuation byte, C0 (two bytes for
        // what fits one), F5 (beyond U+10FFFF), FF.
        {"\x80\x84", "\x80\x8E"},
        {"\xC3\xA4\xC0\xAF", "\xC3\xA5\xC0\xAF"},
        {"\xF5\x80\x80\x80\xC3\xA4", "\xF5\x80\x80\x80\xC3\xA5"},
        {"\xC3\xA4\xFF", "\xC3\xA5\xFF"},
        // Where a continuation byte belongs: an ASCII letter, a lead byte.
        {"\xC3\xA4\xC2z", "\xC3\xA5\xC2Z"},
        {"w\xC3\xA4\xC3\xC3", "W\xC3\xA5\xC3\xC3"},
        {"\xC3\xC3\xC3\xA4", "\xC3\xC3\xC3\xA5"},
        // Cut short by the end of the text, which upperCased follows with
        // bytes that would complete it.
        {"\xC3\xA4\xC3", "\xC3\xA5\xC3"},
        {"\xC3\xA4\xE2\x82", "\xC3\xA5\xE2\x90"},
        {"\xC3\xA4\xF0\x9F\x98", "\xC3\xA5\xF0\x9F\x98"},
        // Overlong: U+07FF in three bytes, U+FFFF in four.
        {"\xC3\xA4\xE0\x9F\xBF", "\xC3\xA5\xE0\x9F\xBF"},
        {"\xF0\x8F\xBF\xBF\xC3\xA4", "\xF0\x8F\xBF\xBF\xC3\xA5"},
        // The surrogates U+D800 and U+DFFF; U+110000.
        {"\xC3\xA4\xED\xA0\x80", "\xC3\xA5\xED\xA0\x80"},
        {"\xED\xBF\xBF\xC3\xA4", "\xED\xBF\xBF\xC3\xA5"},
        {"\xC3\xA4\xF4\x90\x80\x80", "\xC3\xA5\xF4\x90\x80\x80"},
        // The letters in UTF-8 where the word is UTF-8.
        {"wän", "WÄN"},
        {"äöüéñåç", "ÄÖÜÉÑÅÇ"},
        {"æøß", "æøß"},  // only the table's letters
        {"ÄÖÜÉÑÅÇ", "ÄÖÜÉÑÅÇ"},
        // Just inside each check: U+0800, U+D7FF, U+E000, U+10000, U+10FFFF.
        {"\xE0\xA0\x80\xC3\xA4", "\xE0\xA0\x80\xC3\x84"},
        {"\xED\x9F\xBF\xC3\xA4", "\xED\x9F\xBF\xC3\x84"},
        {"\xEE\x80\x80\xC3\xA4", "\xEE\x80\x80\xC3\x84"},
        {"\xF0\x90\x80\x80\xC3\xA4", "\xF0\x90\x80\x80\xC3\x84"},
        {"\xC3\xA4\xF4\x8F\xBF\xBF", "\xC3\x84\xF4\x8F\xBF\xBF"},
        {"€a", "€A"},
        {"日本x", "日本X"},
        {"\xC3\xA3", "\xC3\xA3"},  // ã is not in the table
        // Each word by its own bytes.
        // A byte after a number's digits, which its reading ignores, leaves
        // the name's capital in UTF-8; and the other way round.
        {"\xC3\xA4 1\x84", "\xC3\x84 1\x8E"},
        {"1\xFF w\xC3\xA4n", "1\xFF W\xC3\x84N"},
        // A word that is not UTF-8 goes by bytes, the UTF-8 word beside it
        // in UTF-8, whichever comes first.
        {"\xC3\xA4\xFF \xC3\xA4", "\xC3\xA5\xFF \xC3\x84"},
        {"\xC3\xA4 \xC3\xA4\xFF", "\xC3\x84 \xC3\xA5\xFF"},
        {"\x84 \xC3\xA4 \x84", "\x8E \xC3\x84 \x8E"},
        // Only the blank ends a word, any number of them, also around the
        // text; a tab does not.
        {" \xC3\xA4   \x84 ", " \xC3\x84   \x8E "},
        {"\xC3\xA4\t\x84", "\xC3\xA5\t\x8E"},
        // A blank cuts the sequence it falls in: both halves go by bytes.
        {"\xC3 \xA4", "\xC3 \xA5"},
    };
    for (const auto& [text, upper] : kCases)
        EXPECT_EQ(upperCased(text), upper) << testing::PrintToString(text);
}

// The lengths of the lines' texts in what the scripted platform's output
// took.
std::vector<std::size_t> textLengths(std::string_view output)
{
    std::vector<std::size_t> lengths;
    for (std::size_t end; (end = output.find("\r\n")) != std::string_view::npos;
         output.remove_prefix(end + 2))
        lengths.push_back(end);
    return lengths;
}

TEST(WriteCommandLineError, EachLineIsOneWriteAtItsOwnPlaces)
{
    const std::pair<CommandLineError, std::vector<std::pair<unsigned, unsigned>>> kErrors[] = {
        {CommandLineError::tooManyParameters, {{813, 817}}},
        {CommandLineError::twoNumbers, {{953, 957}, {968, 972}}},
        {CommandLineError::noNumber, {{1076, 1080}, {1091, 1095}}},
    };
    for (const auto& [error, places] : kErrors) {
        const auto write = [error = error] { writeCommandLineError(error); };
        scripted::start();
        EXPECT_EQ(scripted::endOf(write), std::nullopt);
        const auto lengths = textLengths(scripted::record().output);
        EXPECT_EQ(scripted::record().handedOver.size(), lengths.size());
        EXPECT_EQ(scripted::placesOfEachLine(write, lengths), places)
            << testing::PrintToString(error);
    }
}

}  // namespace
