// Micro-benchmark of the command line: forming the command text (trimming,
// upper-casing) and interpreting it, for long interface names and long
// number words. Time grows with the text's length, never faster.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "generator/command_line.h"

namespace {

// A text of `length` characters: `start`, then `fill` to the end.
std::string textOf(std::string_view start, char fill, std::size_t length)
{
    std::string text(start);
    text.resize(length, fill);
    return text;
}

void textLengths(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)->Range(1 << 10, 30'000)->Complexity();
}

// Interprets `text` over and over; fails the run unless it asks for a list
// of `count` statements.
void interpretRepeatedly(benchmark::State& state, const std::string& text, int count)
{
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

void BM_InterpretLongName(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    interpretRepeatedly(state, std::string(length - 4, 'X') + " 250", 250);
}
BENCHMARK(BM_InterpretLongName)->Apply(textLengths);

void BM_InterpretLongNumberFirst(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    interpretRepeatedly(state, std::string(length - 5, '0') + "3 WAN", 3);
}
BENCHMARK(BM_InterpretLongNumberFirst)->Apply(textLengths);

void BM_InterpretLongFraction(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    interpretRepeatedly(state, textOf("WAN 12.", '9', length), 12);
}
BENCHMARK(BM_InterpretLongFraction)->Apply(textLengths);

void BM_InterpretHugeExponent(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    interpretRepeatedly(state, textOf("WAN 5E-", '9', length), 0);
}
BENCHMARK(BM_InterpretHugeExponent)->Apply(textLengths);

// The command line as typed, lower case with blanks around: trimmed and
// upper-cased into the command text.
void BM_FormLongCommandText(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string line = textOf("  ", 'w', length - 7) + " 1000  ";
    for (auto _ : state) {
        const auto formed = formCommandText(line);
        benchmark::DoNotOptimize(formed);
        if (!std::holds_alternative<std::string>(formed)) {
            state.SkipWithError("formCommandText refused the line");
            break;
        }
    }
    state.SetComplexityN(static_cast<std::int64_t>(line.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_FormLongCommandText)->Apply(textLengths);

}  // namespace
