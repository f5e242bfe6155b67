// Micro-benchmark of readNumberWord: the time to read a number word grows
// with the word's length, never faster. Each family runs over lengths from
// 1,000 to 30,000 characters and lets Google Benchmark fit the complexity.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/number_reading.h"

namespace {

// A word of `length` characters: `start`, then `fill` to the end.
std::string wordOf(std::string_view start, char fill, std::size_t length)
{
    std::string word(start);
    word.resize(length, fill);
    return word;
}

// Lengths of the number words, up to the 30,000 characters of a long
// command line.
void wordLengths(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)->Range(1 << 10, 30'000)->Complexity();
}

// Reads `word` over and over; fails the run when the value is not `expected`.
void readRepeatedly(benchmark::State& state, const std::string& word,
                    std::optional<std::int16_t> expected)
{
    for (auto _ : state) {
        const auto value = readNumberWord(word);
        benchmark::DoNotOptimize(value);
        if (value != expected) {
            state.SkipWithError("readNumberWord read the wrong value");
            break;
        }
    }
    state.SetComplexityN(static_cast<std::int64_t>(word.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * word.size()));
}

// Leading zeros before a small value: every digit must be looked at.
void BM_ReadManyDigits(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    readRepeatedly(state, std::string(length - 1, '0') + "7", 7);
}
BENCHMARK(BM_ReadManyDigits)->Apply(wordLengths);

// Many digits that overflow 16 bits.
void BM_ReadTooManyDigits(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    readRepeatedly(state, wordOf("9", '1', length), std::nullopt);
}
BENCHMARK(BM_ReadTooManyDigits)->Apply(wordLengths);

// A long fraction after the integer part, which it must not round up.
void BM_ReadLongFraction(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    readRepeatedly(state, wordOf("32767.", '9', length), 32767);
}
BENCHMARK(BM_ReadLongFraction)->Apply(wordLengths);

// An exponent of thousands of digits that makes the value tiny.
void BM_ReadHugeNegativeExponent(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    readRepeatedly(state, wordOf("1E-", '9', length), 0);
}
BENCHMARK(BM_ReadHugeNegativeExponent)->Apply(wordLengths);

// An exponent of thousands of digits that makes the value far too large.
void BM_ReadHugePositiveExponent(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    readRepeatedly(state, wordOf("1E+", '9', length), std::nullopt);
}
BENCHMARK(BM_ReadHugePositiveExponent)->Apply(wordLengths);

// Digits shifted far right by a long fraction and back by a long exponent:
// "0.000...0012E+<as many>" is 12.
void BM_ReadFractionShiftedBack(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::size_t zeros = (length - 8) / 2;
    const std::string word = wordOf("0.", '0', zeros + 2) + "12E+" + std::to_string(zeros + 2);
    readRepeatedly(state, word, 12);
}
BENCHMARK(BM_ReadFractionShiftedBack)->Apply(wordLengths);

}  // namespace
