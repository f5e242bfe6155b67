// libFuzzer target: the input, split at its zero bytes, is the argument list
// of a run. The tool's own stages (joining the arguments, forming the command
// text, the help check, interpretation and the comment line) must end as the
// harness's model says, keep the rules that hold for every command line, and
// end the same way every time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/command_line_model.h"
#include "fuzz/fuzz_support.h"
#include "generator/command_line.h"
#include "generator/filter_list.h"
#include "generator/help_screen.h"
#include "runtime/platform.h"

namespace {

using fuzz::Outcome;

std::vector<std::string> splitAtZeroBytes(std::string_view input)
{
    std::vector<std::string> arguments;
    if (input.empty())
        return arguments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t zero = input.find('\0', start);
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

// The tool's stages up to the first line of output, as main runs them.
Outcome toolOutcome(std::vector<std::string> arguments, std::string& commandLine)
{
    static char programName[] = "korvelix";
    std::vector<char*> argv{programName};
    std::transform(arguments.begin(), arguments.end(), std::back_inserter(argv),
                   [](std::string& argument) { return argument.data(); });
    argv.push_back(nullptr);
    commandLine = platformCommandLine(static_cast<int>(arguments.size() + 1), argv.data());

    const auto formed = formCommandText(commandLine);
    if (const auto* error = std::get_if<RuntimeError>(&formed))
        return fuzz::endedBy(*error);
    const std::string& commandText = *std::get_if<std::string>(&formed);
    if (helpRequested(commandText))
        return fuzz::ended(Outcome::Kind::help, commandText);

    const auto interpreted = interpretCommandText(commandText);
    if (const auto* error = std::get_if<RuntimeError>(&interpreted))
        return fuzz::endedBy(*error, commandText);
    if (const auto* error = std::get_if<CommandLineError>(&interpreted))
        return fuzz::ended(kindOf(*error), commandText);
    const FilterSettings& settings = *std::get_if<FilterSettings>(&interpreted);
    const auto comment = commentLine(settings.interfaceName, settings.filterCount);
    if (const auto* error = std::get_if<RuntimeError>(&comment))
        return fuzz::endedBy(*error, commandText);

    Outcome outcome = fuzz::ended(Outcome::Kind::list, commandText);
    outcome.interfaceName = settings.interfaceName;
    outcome.filterCount = settings.filterCount;
    outcome.comment = *std::get_if<std::string>(&comment);
    return outcome;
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
        const bool tooLong = outcome.error.errorNumber == 15 && (place == 100 || place == 1252);
        fuzz::require(overflow || tooLong, "unexpected run-time error", input);
        break;
    }
    case Outcome::Kind::list:
        fuzz::require(!outcome.interfaceName.empty(), "empty interface name", input);
        fuzz::require(outcome.interfaceName.find(' ') == std::string::npos,
                      "blank in the interface name", input);
        fuzz::require(outcome.interfaceName == "LAN" ||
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

    std::string commandLine;
    const Outcome outcome = toolOutcome(arguments, commandLine);

    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        joined.append(i > 0 ? " " : "").append(arguments[i]);
    fuzz::require(commandLine == joined, "arguments not joined with single blanks", input);

    checkRules(outcome, input);
    const Outcome expected = fuzz::modelOutcome(joined);
    fuzz::require(outcome == expected,
                  "the tool gave " + fuzz::shown(outcome) + "; the model " + fuzz::shown(expected),
                  input);

    std::string again;
    fuzz::require(toolOutcome(arguments, again) == outcome, "a second run ended otherwise", input);
    return 0;
}
