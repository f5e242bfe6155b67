// libFuzzer target: the input, split at its zero bytes, is the argument list
// of a run. The run's plan (the arguments joined, the command text formed,
// the help check, the interpretation and the comment line) must be what the
// harness's model says, keep the rules that hold for every command line, and
// be the same every time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "fuzz/command_line_model.h"
#include "fuzz/fuzz_support.h"
#include "generator/command_line.h"
#include "generator/filter_list.h"
#include "generator/run_plan.h"
#include "runtime/platform.h"
#include "runtime/text_limit.h"

namespace {

using fuzz::Outcome;

// Zero bytes separate arguments rather than end them: "a", two zero bytes and "b" give "a", "" and
// "b", and a zero byte at the end adds an empty last argument. Empty input gives an empty list, so
// a list of exactly one empty argument never arises.
std::vector<std::string> splitAtZeroBytes(std::string_view input)
{
    std::vector<std::string> arguments;
    if (input.empty())
        return arguments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t zero = input.find('\0', start);
        // For the last piece `zero` is npos, and substr cuts the oversized count back to the end
        // of the input. After a final zero byte `start` equals the input's size, which substr
        // still accepts.
        arguments.emplace_back(input.substr(start, zero - start));
        if (zero == std::string_view::npos)
            return arguments;
        start = zero + 1;
    }
}

Outcome::Kind kindOf(CommandLineError error)
{
    switch (error) {
    case CommandLineError::tooManyParameters:
        return Outcome::Kind::tooManyParameters;
    case CommandLineError::twoNumbers:
        return Outcome::Kind::twoNumbers;
    case CommandLineError::noNumber:
        break;
    }
    return Outcome::Kind::noNumber;
}

// The run's plan for the argument list, as main makes it, with the command
// text formed apart for the rules that concern it; `commandLine` is the
// joined text the platform read, or nothing when it was too long to hold.
Outcome toolOutcome(std::vector<std::string> arguments, std::optional<std::string>& commandLine)
{
    static char programName[] = "korvelix";
    std::vector<char*> argv{programName};
    // The pointers lead into the strings of `arguments`, so that list must not change from here
    // on. It is the function's own copy, which keeps writes through argv away from the caller's
    // list.
    std::transform(arguments.begin(), arguments.end(), std::back_inserter(argv),
                   [](std::string& argument) { return argument.data(); });
    // As for main, a null pointer follows the last argument and is not counted: two arguments make
    // four entries here but a count of 3.
    argv.push_back(nullptr);
    std::vector<char> storage(kMaxTextLength);
    const auto line = readCommandLine(static_cast<int>(arguments.size() + 1), argv.data(), storage);
    commandLine.reset();
    if (line)
        commandLine.emplace(line->begin(), line->end());

    std::string commandText;
    if (commandLine) {
        // The text is formed in place, so it works on a copy; the caller still compares
        // `commandLine` with its own joined text.
        std::string copy = *commandLine;
        commandText = formCommandText(copy);
    }
    const RunPlan plan = planRun(line);
    return std::visit(
        [&](const auto& planned) {
            using Planned = std::decay_t<decltype(planned)>;
            // `if constexpr` compiles only the branch that fits the alternative, as
            // `interfaceName` and `filterCount` are read from the list's plan alone.
            if constexpr (std::is_same_v<Planned, HelpScreen>) {
                return fuzz::ended(Outcome::Kind::help, commandText);
            } else if constexpr (std::is_same_v<Planned, CommandLineError>) {
                return fuzz::ended(kindOf(planned), commandText);
            } else if constexpr (std::is_same_v<Planned, RuntimeError>) {
                // The model gives an empty command text with place 100, but keeps the text with
                // the others, such as error 6 at 1170 for "99999".
                return fuzz::endedBy(planned, planned.place == 100 ? "" : commandText);
            } else {
                Outcome outcome = fuzz::ended(Outcome::Kind::list, commandText);
                outcome.interfaceName = planned.interfaceName;
                outcome.filterCount = planned.filterCount;
                std::vector<char> comment(kMaxLineLength);
                const std::string_view built =
                    buildCommentLine(comment, planned.interfaceName, planned.filterCount);
                // The model's comment line has no line end, so it is cut off before the two are
                // compared.
                outcome.comment = built.substr(0, built.size() - kLineEnd.size());
                return outcome;
            }
        },
        plan);
}

// What holds for every command line, whatever the model says.
void checkRules(const Outcome& outcome, std::string_view input)
{
    const std::string& text = outcome.commandText;
    fuzz::require(text.size() <= fuzz::kTextLimit, "command text over the limit", input);
    fuzz::require(text.empty() || (text.front() != ' ' && text.back() != ' '),
                  "command text not trimmed", input);
    fuzz::require((outcome.kind == Outcome::Kind::help) == (text.find('?') != std::string::npos),
                  "a \"?\" and the help screen go together", input);
    switch (outcome.kind) {
    case Outcome::Kind::runtimeError: {
        const unsigned place = outcome.error.place;
        const bool overflow =
            outcome.error.errorNumber == 6 && (place == 889 || place == 1047 || place == 1170);
        // A lone name of 32,713 characters fits the command line, but the 38 characters put before
        // it make a comment line of 32,751, one over the limit: place 1252.
        const bool tooLong = outcome.error.errorNumber == 15 && (place == 100 || place == 1252);
        fuzz::require(overflow || tooLong, "unexpected run-time error", input);
        break;
    }
    case Outcome::Kind::list:
        fuzz::require(!outcome.interfaceName.empty(), "empty interface name", input);
        fuzz::require(outcome.interfaceName.find(' ') == std::string::npos,
                      "blank in the interface name", input);
        // The default name need not occur in the text: "250" alone gives a list for LAN.
        fuzz::require(outcome.interfaceName == fuzz::kDefaultName ||
                          text.find(outcome.interfaceName) != std::string::npos,
                      "interface name not taken from the command text", input);
        fuzz::require(outcome.filterCount >= 0 && outcome.filterCount <= 1000,
                      "count outside 0 to 1000", input);
        fuzz::require(outcome.comment.size() <= fuzz::kTextLimit, "comment line over the limit",
                      input);
        break;
    default:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = splitAtZeroBytes(input);

    std::optional<std::string> commandLine;
    const Outcome outcome = toolOutcome(arguments, commandLine);

    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        joined.append(i > 0 ? " " : "").append(arguments[i]);
    // This works both ways: a line that was read must equal the joined text, and a refused one
    // must really exceed the limit. If a finding handler is set, `require` returns after a failure
    // and the later checks still run.
    fuzz::require(commandLine ? *commandLine == joined : joined.size() > fuzz::kTextLimit,
                  "arguments not joined with single blanks, or refused though they fit", input);

    checkRules(outcome, input);
    // The model gets the text joined here, not `commandLine`, so it has an answer even when the
    // tool refused the line.
    const Outcome expected = fuzz::modelOutcome(joined);
    const std::string difference = fuzz::difference(outcome, expected);
    fuzz::require(difference.empty(),
                  difference + " differs\n  the tool:  " + fuzz::shown(outcome) +
                      "\n  the model: " + fuzz::shown(expected),
                  input);

    std::optional<std::string> again;
    // The same arguments are planned again in the same process, so state left over from the first
    // run would show as a difference. The comparison ignores the stored line numbers.
    fuzz::require(toolOutcome(arguments, again) == outcome, "a second run ended otherwise", input);
    return 0;
}
