// Replays fuzz inputs without libFuzzer and prints each one's answer, one
// line per input, so that builds for other architectures can be held
// against the native build, whose runtime libFuzzer may not have:
//
//   korvelix_replay number FILE...    the reading of each number word
//   korvelix_replay command FILE...   the run's plan for each argument list
//                                     (the input split at its zero bytes)
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "generator/run_plan.h"
#include "runtime/number_reading.h"
#include "runtime/platform.h"
#include "runtime/text_limit.h"

namespace {

std::string numberAnswer(std::string_view word)
{
    if (word.empty() || word.front() < '0' || word.front() > '9')
        return "not a number word";
    const auto value = readNumberWord(word);
    return value ? std::to_string(*value) : std::string("does not fit");
}

std::string commandAnswer(std::string input)
{
    std::vector<char*> argv{nullptr};
    if (!input.empty()) {
        argv.push_back(input.data());
        for (char& c : input)
            if (c == '\0')
                argv.push_back(&c + 1);
    }
    argv.push_back(nullptr);
    std::vector<char> storage(kMaxTextLength);
    const RunPlan plan =
        planRun(readCommandLine(static_cast<int>(argv.size() - 1), argv.data(), storage));
    return std::visit(
        [](const auto& planned) -> std::string {
            using Planned = std::decay_t<decltype(planned)>;
            if constexpr (std::is_same_v<Planned, HelpScreen>) {
                return "help";
            } else if constexpr (std::is_same_v<Planned, CommandLineError>) {
                switch (planned) {
                case CommandLineError::tooManyParameters:
                    return "too many parameters";
                case CommandLineError::twoNumbers:
                    return "two numbers";
                case CommandLineError::noNumber:
                    break;
                }
                return "no number";
            } else if constexpr (std::is_same_v<Planned, RuntimeError>) {
                return "error " + std::to_string(planned.errorNumber) + " at " +
                       std::to_string(planned.place);
            } else {
                return "list of " + std::to_string(planned.filterCount) + " for " +
                       fuzz::escaped(planned.interfaceName);
            }
        },
        plan);
}

// The answers for every file named, or 1 at the first that cannot be read
// or answered in full.
int replay(int argc, char** argv)
{
    const bool number = argc > 1 && std::strcmp(argv[1], "number") == 0;
    const bool command = argc > 1 && std::strcmp(argv[1], "command") == 0;
    if (!number && !command) {
        static_cast<void>(std::fputs("usage: korvelix_replay number|command FILE...\n", stderr));
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const auto input = fuzz::contentsOf(argv[i]);
        if (!input) {
            static_cast<void>(std::fprintf(stderr, "korvelix_replay: cannot read %s\n", argv[i]));
            return 1;
        }
        const char* const slash = std::strrchr(argv[i], '/');
        const char* const name = slash != nullptr ? slash + 1 : argv[i];
        const std::string answer = number ? numberAnswer(*input) : commandAnswer(*input);
        if (std::printf("%s %s\n", name, answer.c_str()) < 0)
            return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return replay(argc, argv);
    } catch (const std::exception& failure) {
        static_cast<void>(std::fprintf(stderr, "korvelix_replay: %s\n", failure.what()));
        return 1;
    }
}
