// A second account of what a command line asks for, written apart from the
// tool's own code: UTF-8 is checked against the byte ranges of RFC 3629's
// syntax rather than decoded, and the words are split out first and then
// counted, rather than found blank by blank. The command-line fuzz target
// holds the tool's outcome against it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/number_oracle.h"
#include "runtime/program_end.h"
#include "runtime/test_printers.h"

namespace fuzz {

inline constexpr std::size_t kTextLimit = 32750;
// The interface and the count of a list that the command text does not name.
inline constexpr std::string_view kDefaultName = "LAN";
inline constexpr std::int16_t kDefaultCount = 1000;

// The length of the well-formed UTF-8 sequence at the start of `rest`, or 0.
inline std::size_t utf8SequenceLength(std::string_view rest)
{
    // UTF8-1 to UTF8-4 of RFC 3629: the lead byte's range, the second byte's
    // range, and the length; every byte after the second is 80 to BF.
    struct Form {
        unsigned char leadLow, leadHigh, secondLow, secondHigh;
        std::size_t length;
    };
    static constexpr std::array<Form, 9> kForms{{
        {0x00, 0x7F, 0x00, 0x00, 1},
        {0xC2, 0xDF, 0x80, 0xBF, 2},
        {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3},
        {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4},
        {0xF4, 0xF4, 0x80, 0x8F, 4},
    }};
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(rest[k]); };
    for (const Form& form : kForms) {
        if (at(0) < form.leadLow || at(0) > form.leadHigh)
            continue;
        if (rest.size() < form.length)
            return 0;
        if (form.length > 1 && (at(1) < form.secondLow || at(1) > form.secondHigh))
            return 0;
        for (std::size_t k = 2; k < form.length; ++k)
            if (at(k) < 0x80 || at(k) > 0xBF)
                return 0;
        return form.length;
    }
    return 0;
}

// Upper-casing one word: by UTF-8 sequences when the whole word is UTF-8,
// else by the code page 437 byte table.
inline std::string modelUpperCase(std::string_view word)
{
    std::vector<std::string_view> sequences;
    bool utf8 = true;
    for (std::size_t at = 0; utf8 && at < word.size();) {
        const std::size_t length = utf8SequenceLength(word.substr(at));
        utf8 = length > 0;
        sequences.push_back(word.substr(at, length));
        at += length;
    }

    std::string upper;
    if (utf8) {
        // U+00E4 and the others, written C3 A4...; their capitals are C3 84...
        constexpr std::array<std::string_view, 7> kSmall{"ä", "ö", "ü", "é", "ñ", "å", "ç"};
        constexpr std::array<std::string_view, 7> kCapital{"Ä", "Ö", "Ü", "É", "Ñ", "Å", "Ç"};
        for (const std::string_view sequence : sequences) {
            std::string_view out = sequence;
            for (std::size_t k = 0; k < kSmall.size(); ++k)
                if (sequence == kSmall[k])
                    out = kCapital[k];
            if (sequence.size() == 1 && sequence[0] >= 'a' && sequence[0] <= 'z')
                upper += static_cast<char>(sequence[0] - 'a' + 'A');
            else
                upper += out;
        }
        return upper;
    }
    std::array<unsigned char, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = static_cast<unsigned char>(byte);
    for (unsigned char small = 'a'; small <= 'z'; ++small)
        table[small] = static_cast<unsigned char>(small - 'a' + 'A');
    table[0x84] = 0x8E;
    table[0x94] = 0x99;
    table[0x81] = 0x9A;
    table[0x82] = 0x90;
    table[0xA4] = 0xA5;
    table[0x86] = 0x8F;
    table[0x87] = 0x80;
    for (const char byte : word)
        upper += static_cast<char>(table[static_cast<unsigned char>(byte)]);
    return upper;
}

// The words of a text: its runs of bytes other than the blank.
inline std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> found;
    std::size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string_view::npos) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        found.push_back(text.substr(start, end - start));
        start = end;
    }
    return found;
}

// Every end a run can come to before its first line of output, and the
// comment line when it comes to the list.
struct Outcome {
    enum class Kind { runtimeError, help, tooManyParameters, twoNumbers, noNumber, list };
    Kind kind = Kind::list;
    RuntimeError error{0, 0};
    std::string commandText;  // as formed, when it could be
    std::string interfaceName;
    int filterCount = 0;
    std::string comment;
    // In the model's outcome, the lines of this file that state its values,
    // for a failure to name: the end of the run (its kind, error, name and
    // count), the command text, and the comment line.
    unsigned endLine = 0;
    unsigned textLine = 0;
    unsigned commentLine = 0;

    // The same values, wherever they were stated.
    friend bool operator==(const Outcome& a, const Outcome& b)
    {
        return a.kind == b.kind && a.error == b.error && a.commandText == b.commandText &&
               a.interfaceName == b.interfaceName && a.filterCount == b.filterCount &&
               a.comment == b.comment;
    }
};

// Every value of an outcome, for the log of a failed check.
inline std::string shown(const Outcome& outcome)
{
    constexpr std::array<std::string_view, 6> kKinds{
        "run-time error", "help", "too many parameters", "two numbers", "no number", "list"};
    return std::string(kKinds[static_cast<std::size_t>(outcome.kind)]) + "; error " +
           std::to_string(outcome.error.errorNumber) + " at " +
           std::to_string(outcome.error.place) + "; command text " + describe(outcome.commandText) +
           "; name " + describe(outcome.interfaceName) + "; count " +
           std::to_string(outcome.filterCount) + "; comment line " + describe(outcome.comment);
}

// The first value in which the tool's outcome differs from the model's, as
// "FILE:LINE: the VALUE", at the line of this file that states the model's;
// empty where the two agree.
inline std::string difference(const Outcome& tool, const Outcome& model)
{
    const auto at = [](unsigned line, std::string_view value) {
        return std::string(__FILE__) + ":" + std::to_string(line) + ": the " + std::string(value);
    };
    if (tool.kind != model.kind || !(tool.error == model.error))
        return at(model.endLine, "end of the run");
    if (tool.commandText != model.commandText)
        return at(model.textLine, "command text");
    if (tool.interfaceName != model.interfaceName)
        return at(model.endLine, "interface name");
    if (tool.filterCount != model.filterCount)
        return at(model.endLine, "count");
    if (tool.comment != model.comment)
        return at(model.commentLine, "comment line");
    return {};
}

// An outcome without a list; in the model, `line` is the caller's, which
// says how the run ends.
inline Outcome ended(Outcome::Kind kind, std::string commandText, unsigned line = __builtin_LINE())
{
    Outcome outcome;
    outcome.kind = kind;
    outcome.commandText = std::move(commandText);
    outcome.endLine = line;
    outcome.textLine = line;
    return outcome;
}

inline Outcome endedBy(RuntimeError error, std::string commandText = {},
                       unsigned line = __builtin_LINE())
{
    Outcome outcome = ended(Outcome::Kind::runtimeError, std::move(commandText), line);
    outcome.error = error;
    return outcome;
}

// The joined arguments without the blanks around them, each word
// upper-cased apart, the blanks between words kept as they are.
inline std::string modelCommandText(std::string_view line)
{
    std::string text;
    const char* previousEnd = nullptr;
    for (const std::string_view word : words(line)) {
        if (previousEnd != nullptr)
            text.append(static_cast<std::size_t>(word.data() - previousEnd), ' ');
        text += modelUpperCase(word);
        previousEnd = word.data() + word.size();
    }
    return text;
}

// The list for a name and a count read from the command text; `line` is
// the caller's, which chose the name and the count.
inline Outcome listFor(std::string_view name, std::int16_t count, const std::string& commandText,
                       unsigned line = __builtin_LINE())
{
    Outcome outcome = ended(Outcome::Kind::list, commandText, line);
    outcome.interfaceName = name;
    outcome.filterCount = std::min<int>(count, 1000);
    const std::string number = std::to_string(outcome.filterCount);
    outcome.commentLine = __LINE__ + 1;
    outcome.comment = "; Creating " + number + " filters for interface " + outcome.interfaceName;
    if (outcome.comment.size() > kTextLimit)
        return endedBy({15, 1252}, commandText);
    return outcome;
}

// What a command text free of "?" asks for, word by word. The words are
// slices of commandText, which is copied into the outcome, never moved.
inline Outcome modelInterpretation(const std::string& commandText)
{
    const auto isNumber = [](std::string_view word) { return word[0] >= '0' && word[0] <= '9'; };
    const std::vector<std::string_view> textWords = words(commandText);
    if (textWords.empty())
        return listFor(kDefaultName, kDefaultCount, commandText);
    if (textWords.size() > 2)
        return ended(Outcome::Kind::tooManyParameters, commandText);
    if (textWords.size() == 1 && !isNumber(textWords[0]))
        return listFor(textWords[0], kDefaultCount, commandText);

    // One word that is a number, or two of which one at least is.
    const bool firstIsNumber = isNumber(textWords[0]);
    const bool secondIsNumber = textWords.size() == 2 && isNumber(textWords[1]);
    if (!firstIsNumber && !secondIsNumber)
        return ended(Outcome::Kind::noNumber, commandText);
    const std::optional<std::int16_t> count = readNumber(textWords[firstIsNumber ? 0 : 1]);
    if (!count) {
        const unsigned place = textWords.size() == 1 ? 1170 : firstIsNumber ? 889 : 1047;
        return endedBy({6, place}, commandText);
    }
    if (firstIsNumber && secondIsNumber)
        return ended(Outcome::Kind::twoNumbers, commandText);
    if (textWords.size() == 1)
        return listFor(kDefaultName, *count, commandText);
    return listFor(textWords[firstIsNumber ? 1 : 0], *count, commandText);
}

// What the tool must do with the command text `line` (the arguments joined).
inline Outcome modelOutcome(std::string_view line)
{
    if (line.size() > kTextLimit)
        return endedBy({15, 100});
    const unsigned textLine = __LINE__ + 1;
    std::string commandText = modelCommandText(line);
    Outcome outcome = commandText.find('?') != std::string::npos
                          ? ended(Outcome::Kind::help, commandText)
                          : modelInterpretation(commandText);
    outcome.textLine = textLine;
    return outcome;
}

}  // namespace fuzz
