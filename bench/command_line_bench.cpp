// Micro-benchmark of the command line: forming the command text (trimming,
// upper-casing) and interpreting it, for long interface names and long
// number words. Time grows with the text's length, never faster.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <variant>

#include "generator/command_line.h"

namespace {

void textLengths(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)->Range(1 << 10, 30'000)->Complexity();
}

// `start`, then `fill` up to `length` characters.
std::string textOf(std::string start, char fill, std::size_t length)
{
    start.resize(length, fill);
    return start;
}

// Interprets the text of the benchmark's length over and over; fails the
// run unless it asks for a list of `count` statements.
void interpret(benchmark::State& state, std::string (*textOfLength)(std::size_t), int count)
{
    const std::string text = textOfLength(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto interpreted = interpretCommandText(text);
        benchmark::DoNotOptimize(interpreted);
        const auto* settings = std::get_if<FilterSettings>(&interpreted);
        if (settings == nullptr || settings->filterCount != count) {
            state.SkipWithError("interpretCommandText gave the wrong settings");
            break;
        }
    }
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(
    interpret, long_name, [](std::size_t n) { return std::string(n - 4, 'X') + " 250"; }, 250)
    ->Apply(textLengths);
BENCHMARK_CAPTURE(
    interpret, long_number_first, [](std::size_t n) { return std::string(n - 5, '0') + "3 WAN"; },
    3)
    ->Apply(textLengths);
BENCHMARK_CAPTURE(
    interpret, long_fraction, [](std::size_t n) { return textOf("WAN 12.", '9', n); }, 12)
    ->Apply(textLengths);
BENCHMARK_CAPTURE(
    interpret, huge_exponent, [](std::size_t n) { return textOf("WAN 5E-", '9', n); }, 0)
    ->Apply(textLengths);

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
BENCHMARK(formLongCommandText)->Apply(textLengths);

}  // namespace
