// Forming the command text and telling its words apart.
#include "generator/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "generator/test_printers.h"

namespace {

using Interpretation = std::variant<FilterSettings, CommandLineError, RuntimeError>;

FilterSettings settings(std::string_view interfaceName, std::int16_t filterCount)
{
    return {interfaceName, filterCount};
}

std::string formed(std::string_view typed)
{
    std::string commandLine(typed);
    return std::string(formCommandText(commandLine));
}

std::string upperCased(std::string_view text)
{
    std::string upper(text);
    upperCase(upper);
    return upper;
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

TEST(UpperCase, CodePage437BytesWhereTheTextIsNotUtf8)
{
    const std::pair<std::string, std::string> kCases[] = {
        {"az", "AZ"},
        {"\x84\x94\x81\x82\xA4\x86\x87", "\x8E\x99\x9A\x90\xA5\x8F\x80"},
        {"\x91", "\x91"},  // æ stays
        {"\x8E\x99\x9A\x90\xA5\x8F\x80", "\x8E\x99\x9A\x90\xA5\x8F\x80"},
        {"\xFF", "\xFF"},
        {"w\x84n", "W\x8EN"},
        // Not UTF-8: an overlong form, a surrogate, beyond U+10FFFF, a cut
        // sequence, a lone continuation byte. The whole text goes by bytes.
        {"\xC0\x80\x84", "\xC0\x80\x8E"},
        {"\xED\xA0\x80\x84", "\xED\xA0\x80\x8E"},
        {"\xF4\x90\x80\x80\x84", "\xF4\x90\x80\x80\x8E"},
        {"\xE0\x9F\xBF\x84", "\xE0\x9F\xBF\x8E"},
        {"\xF0\x8F\xBF\xBF\x84", "\xF0\x8F\xBF\xBF\x8E"},
        {"\xC3", "\xC3"},
        // A lead byte where a continuation byte belongs.
        {"\xC3\xC3", "\xC3\xC3"},
        {"w\xC3\xA4\xC3\xC3", "W\xC3\xA5\xC3\xC3"},
        // A UTF-8 ä in a text that is not UTF-8 as a whole goes by bytes too.
        {"\xC3\xA4\xE2\x82", "\xC3\xA5\xE2\x90"},
        {"\x80\x84", "\x80\x8E"},
    };
    for (const auto& [text, upper] : kCases)
        EXPECT_EQ(upperCased(text), upper) << testing::PrintToString(text);
}

TEST(UpperCase, LettersInUtf8WhereTheTextIsUtf8)
{
    const std::pair<std::string, std::string> kCases[] = {
        {"wän", "WÄN"},
        {"äöüéñåç", "ÄÖÜÉÑÅÇ"},
        {"æøß", "æøß"},  // only the table's letters
        {"ÄÖÜÉÑÅÇ", "ÄÖÜÉÑÅÇ"},
        {"\xC3\xA4\xF4\x8F\xBF\xBF", "\xC3\x84\xF4\x8F\xBF\xBF"},  // U+10FFFF is valid
        {"€a", "€A"},
        {"日本x", "日本X"},
        {"\xC3\xA3", "\xC3\xA3"},  // ã is not in the table
    };
    for (const auto& [text, upper] : kCases)
        EXPECT_EQ(upperCased(text), upper) << testing::PrintToString(text);
}

TEST(InterpretCommandText, SettlesNameAndCount)
{
    const std::pair<std::string, Interpretation> kCases[] = {
        {"", settings("LAN", 1000)},
        {"WAN", settings("WAN", 1000)},
        {"5", settings("LAN", 5)},
        {"0", settings("LAN", 0)},
        {"WAN 5", settings("WAN", 5)},
        {"5 WAN", settings("WAN", 5)},
        {"WAN     5", settings("WAN", 5)},
        {"WAN\t5", settings("WAN\t5", 1000)},
        {"-5", settings("-5", 1000)},
        {"-5 7", settings("-5", 7)},
        {"7 -5", settings("-5", 7)},
        {"5X", settings("LAN", 5)},
        {"1000", settings("LAN", 1000)},
        {"1001", settings("LAN", 1000)},
        {"4000", settings("LAN", 1000)},
        {"32767", settings("LAN", 1000)},
        {"1E-1 X", settings("X", 0)},
        {std::string("A\0B 3", 5), settings(std::string_view("A\0B", 3), 3)},
        // Blanks around the text are no words.
        {"WAN ", settings("WAN", 1000)},
        {"  5   WAN  ", settings("WAN", 5)},
        {" ", settings("LAN", 1000)},
    };
    for (const auto& [commandText, interpretation] : kCases)
        EXPECT_EQ(interpretCommandText(commandText), interpretation)
            << testing::PrintToString(commandText);
}

TEST(InterpretCommandText, ErrorsAndTheirOrder)
{
    const std::pair<std::string, Interpretation> kCases[] = {
        {"1 2 3", CommandLineError::tooManyParameters},
        {"A B C", CommandLineError::tooManyParameters},
        {"40000 5 6", CommandLineError::tooManyParameters},  // counted before reading
        {"5 6", CommandLineError::twoNumbers},
        {"5 6X", CommandLineError::twoNumbers},
        {"WAN LAN", CommandLineError::noNumber},
        {"-5 +5", CommandLineError::noNumber},
        {"40000", RuntimeError{6, 1170}},
        {"40000 WAN", RuntimeError{6, 889}},
        {"WAN 40000", RuntimeError{6, 1047}},
        {"40000 5", RuntimeError{6, 889}},  // the first word is read before the second is seen
        {"5 40000", CommandLineError::twoNumbers},
        {"1E5000", RuntimeError{6, 1170}},
    };
    for (const auto& [commandText, interpretation] : kCases)
        EXPECT_EQ(interpretCommandText(commandText), interpretation)
            << testing::PrintToString(commandText);
}

}  // namespace
