// Forming the command text and telling its words apart: a word that begins
// with a digit is the number of statements, any other word the interface.
#include "generator/command_line.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "runtime/console_output.h"
#include "runtime/number_reading.h"

namespace {

// Only the blank separates words and is trimmed; a tab is an ordinary byte.
constexpr char kBlank = ' ';

// Place numbers of the three readings of a number word.
constexpr unsigned kFirstWordPlace = 889;
constexpr unsigned kSecondWordPlace = 1047;
constexpr unsigned kOnlyWordPlace = 1170;

constexpr std::int16_t kMaxFilterCount = 1000;

bool isNumberWord(std::string_view word)
{
    return word.front() >= '0' && word.front() <= '9';
}

std::string_view trimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return text.substr(0, 0);  // empty, but still where the text is
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t codePoint = lead;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
        } else if (lead >= 0x80) {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto continuation = static_cast<unsigned char>(text[i + k]);
            if ((continuation & 0xC0u) != 0x80u)
                return false;
            codePoint = (codePoint << 6) | (continuation & 0x3Fu);
        }
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// The accented small letters and their capitals: as code page 437 bytes, and
// as the second byte of their UTF-8 form (C3 xx), whose capital is xx - 32.
// A plain array, whose std::ranges::find gives a pointer in every standard
// library (a std::array's iterator is a class in some).
struct AccentedLetter {
    unsigned char cp437Small, cp437Capital, utf8Small;
};
constexpr AccentedLetter kAccentedLetters[]{
    {0x84, 0x8E, 0xA4},  // ä Ä
    {0x94, 0x99, 0xB6},  // ö Ö
    {0x81, 0x9A, 0xBC},  // ü Ü
    {0x82, 0x90, 0xA9},  // é É
    {0xA4, 0xA5, 0xB1},  // ñ Ñ
    {0x86, 0x8F, 0xA5},  // å Å
    {0x87, 0x80, 0xA7},  // ç Ç
};
constexpr unsigned char kUtf8LatinLead = 0xC3;
constexpr unsigned char kUtf8CapitalOffset = 0x20;

// One word, judged by its own bytes.
void upperCaseWord(std::span<char> word)
{
    const bool utf8 = isValidUtf8({word.data(), word.size()});
    for (std::size_t i = 0; i < word.size(); ++i) {
        auto& byte = reinterpret_cast<unsigned char&>(word[i]);
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<unsigned char>(byte - ('a' - 'A'));
        } else if (utf8) {
            // In valid UTF-8, C3 is always the lead of a two-byte letter.
            if (byte != kUtf8LatinLead)
                continue;
            auto& second = reinterpret_cast<unsigned char&>(word[++i]);
            const AccentedLetter* const letter =
                std::ranges::find(kAccentedLetters, second, &AccentedLetter::utf8Small);
            if (letter != std::end(kAccentedLetters))
                second = static_cast<unsigned char>(second - kUtf8CapitalOffset);
        } else {
            const AccentedLetter* const letter =
                std::ranges::find(kAccentedLetters, byte, &AccentedLetter::cp437Small);
            if (letter != std::end(kAccentedLetters))
                byte = letter->cp437Capital;
        }
    }
}

}  // namespace

void upperCase(std::span<char> text)
{
    // Word by word, so that a byte that is not UTF-8 in one word, such as one
    // after a number's digits that its reading ignores, cannot change the
    // capitals of another.
    const std::string_view view{text.data(), text.size()};
    for (std::size_t start = 0; start < view.size();) {
        const std::size_t blank = std::min(view.find(kBlank, start), view.size());
        upperCaseWord(text.subspan(start, blank - start));
        start = blank + 1;
    }
}

std::string_view formCommandText(std::span<char> commandLine)
{
    const std::string_view trimmed = trimBlanks({commandLine.data(), commandLine.size()});
    const std::span<char> commandText = commandLine.subspan(
        static_cast<std::size_t>(trimmed.data() - commandLine.data()), trimmed.size());
    upperCase(commandText);
    return trimmed;
}

namespace {

using Interpretation = std::variant<FilterSettings, CommandLineError, RuntimeError>;

// A command text of one word: the number of statements or the interface.
Interpretation interpretOneWord(std::string_view word)
{
    if (!isNumberWord(word))
        return FilterSettings{.interfaceName = word};
    const auto count = readNumberWord(word);
    if (!count)
        return RuntimeError{kOverflowError, kOnlyWordPlace};
    return FilterSettings{.filterCount = *count};
}

// A trimmed command text of more than one word; `blank` is where the first
// one ends, so the second is never empty.
Interpretation interpretWords(std::string_view commandText, std::size_t blank)
{
    const std::string_view firstWord = commandText.substr(0, blank);
    const std::string_view secondWord = trimBlanks(commandText.substr(blank));

    if (secondWord.find(kBlank) != std::string_view::npos)
        return CommandLineError::tooManyParameters;
    if (isNumberWord(firstWord)) {
        // The first word is read before the second is looked at, so a
        // first number that does not fit wins over two numbers.
        const auto count = readNumberWord(firstWord);
        if (!count)
            return RuntimeError{kOverflowError, kFirstWordPlace};
        if (isNumberWord(secondWord))
            return CommandLineError::twoNumbers;
        return FilterSettings{secondWord, *count};
    }
    if (isNumberWord(secondWord)) {
        const auto count = readNumberWord(secondWord);
        if (!count)
            return RuntimeError{kOverflowError, kSecondWordPlace};
        return FilterSettings{firstWord, *count};
    }
    return CommandLineError::noNumber;
}

}  // namespace

std::variant<FilterSettings, CommandLineError, RuntimeError>
interpretCommandText(std::string_view commandText)
{
    if (commandText.empty())
        return FilterSettings{};
    const std::size_t blank = commandText.find(kBlank);
    Interpretation interpreted = blank == std::string_view::npos
                                     ? interpretOneWord(commandText)
                                     : interpretWords(commandText, blank);
    if (auto* settings = std::get_if<FilterSettings>(&interpreted))
        settings->filterCount = std::min(settings->filterCount, kMaxFilterCount);
    return interpreted;
}

namespace {

struct ErrorLine {
    std::string_view text;
    LinePlaces places;
};

constexpr std::array<ErrorLine, 1> kTooManyParametersLines{{
    {"Error: Too many command line parameters. Use '?' for help.", {813, 817}},
}};
constexpr std::array<ErrorLine, 2> kTwoNumbersLines{{
    {"Error: Syntax error, two parameters given, both are numbers.", {953, 957}},
    {"Use '?' for help.", {968, 972}},
}};
constexpr std::array<ErrorLine, 2> kNoNumberLines{{
    {"Error: Syntax error, two parameters given, but none are numbers.", {1076, 1080}},
    {"Use '?' for help.", {1091, 1095}},
}};

// The lines of each error, in the order of CommandLineError.
constexpr std::array<std::span<const ErrorLine>, 3> kErrorLines{kTooManyParametersLines,
                                                                kTwoNumbersLines, kNoNumberLines};
static_assert(static_cast<int>(CommandLineError::tooManyParameters) == 0 &&
              static_cast<int>(CommandLineError::twoNumbers) == 1 &&
              static_cast<int>(CommandLineError::noNumber) == 2);

}  // namespace

void writeCommandLineError(CommandLineError error)
{
    for (const ErrorLine& line : kErrorLines[static_cast<std::size_t>(error)])
        printLine(line.text, line.places);
}
