// Micro-benchmark of reading the command line: a number word read by
// readNumberWord, a command text interpreted, and a command line formed into
// its command text, for long words. Each case runs over lengths from 1,000
// to 30,000 characters and lets Google Benchmark fit the complexity: the
// time grows with the length, never faster.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "generator/command_line.h"
#include "runtime/number_reading.h"

namespace {

// `start`, then `fill` up to `length` characters.
std::string textOf(std::string start, char fill, std::size_t length)
{
    start.resize(length, fill);
    return start;
}

// A text of each length, and what reading it must give: the value of a
// number word (nothing: beyond 16 bits), or the count of the list that a
// command text asks for.
struct Case {
    const char* name;
    bool commandText;
    std::string (*textOfLength)(std::size_t);
    std::optional<std::int16_t> expected;
};

constexpr Case kCases[] = {
    // Leading zeros before a small value: every digit must be looked at.
    {"number/many_digits", false, [](std::size_t n) { return std::string(n - 1, '0') + "7"; }, 7},
    // Many digits that overflow 16 bits.
    {"number/too_many_digits", false, [](std::size_t n) { return textOf("9", '1', n); },
     std::nullopt},
    // A long fraction after the integer part, which it must not round up.
    {"number/long_fraction", false, [](std::size_t n) { return textOf("32767.", '9', n); }, 32767},
    // An exponent of thousands of digits that makes the value tiny, or far
    // too large.
    {"number/huge_negative_exponent", false, [](std::size_t n) { return textOf("1E-", '9', n); },
     0},
    {"number/huge_positive_exponent", false, [](std::size_t n) { return textOf("1E+", '9', n); },
     std::nullopt},
    // Digits shifted far right by a long fraction and back by a long
    // exponent: "0.000...0012E+<as many>" is 12.
    {"number/fraction_shifted_back", false,
     [](std::size_t n) {
         const std::size_t zeros = (n - 8) / 2;
         return textOf("0.", '0', zeros + 2) + "12E+" + std::to_string(zeros + 2);
     },
     12},
    // Command texts of a long name, or of a long number word before or
    // after a name.
    {"command/long_name", true, [](std::size_t n) { return std::string(n - 4, 'X') + " 250"; },
     250},
    {"command/long_number_first", true,
     [](std::size_t n) { return std::string(n - 5, '0') + "3 WAN"; }, 3},
    {"command/long_fraction", true, [](std::size_t n) { return textOf("WAN 12.", '9', n); }, 12},
    {"command/huge_exponent", true, [](std::size_t n) { return textOf("WAN 5E-", '9', n); }, 0},
};

// Reads the case's text of the benchmark's length over and over; fails the
// run when it does not give what the case expects.
void readText(benchmark::State& state, const Case& read)
{
    const std::string text = read.textOfLength(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::optional<std::int16_t> got;
        if (read.commandText) {
            const auto interpreted = interpretCommandText(text);
            benchmark::DoNotOptimize(interpreted);
            if (const auto* settings = std::get_if<FilterSettings>(&interpreted))
                got = settings->filterCount;
        } else {
            got = readNumberWord(text);
            benchmark::DoNotOptimize(got);
        }
        if (got != read.expected) {
            state.SkipWithError("the text was read otherwise");
            break;
        }
    }
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The command line as typed, lower case with blanks around: trimmed and
// upper-cased into the command text, in place (a copy of the line each
// time, as the first upper-casing would leave nothing to do).
void formLongCommandText(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string typed = textOf("  ", 'w', length - 7) + " 1000  ";
    for (auto _ : state) {
        std::string line = typed;
        benchmark::DoNotOptimize(formCommandText(line));
    }
    state.SetComplexityN(static_cast<std::int64_t>(typed.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * typed.size()));
}

void lengths(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)->Range(1 << 10, 30'000)->Complexity();
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const Case& read : kCases)
        benchmark::RegisterBenchmark(read.name, readText, read)->Apply(lengths);
    benchmark::RegisterBenchmark("command/form_long_command_text", formLongCommandText)
        ->Apply(lengths);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
