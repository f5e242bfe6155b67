// Micro-benchmark of readNumberWord: the time to read a number word grows
// with the word's length, never faster. Each word runs over lengths from
// 1,000 to 30,000 characters and lets Google Benchmark fit the complexity.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/number_reading.h"

namespace {

// Lengths of the number words, up to the 30,000 characters of a long
// command line.
void wordLengths(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)->Range(1 << 10, 30'000)->Complexity();
}

// Reads the word of the benchmark's length over and over; fails the run
// when the value is not `expected`.
void readNumber(benchmark::State& state, std::string (*wordOfLength)(std::size_t),
                std::optional<std::int16_t> expected)
{
    const std::string word = wordOfLength(static_cast<std::size_t>(state.range(0)));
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

// `start`, then `fill` up to `length` characters.
std::string wordOf(std::string start, char fill, std::size_t length)
{
    start.resize(length, fill);
    return start;
}

// Leading zeros before a small value: every digit must be looked at.
BENCHMARK_CAPTURE(
    readNumber, many_digits, [](std::size_t n) { return std::string(n - 1, '0') + "7"; }, 7)
    ->Apply(wordLengths);
// Many digits that overflow 16 bits.
BENCHMARK_CAPTURE(
    readNumber, too_many_digits, [](std::size_t n) { return wordOf("9", '1', n); }, std::nullopt)
    ->Apply(wordLengths);
// A long fraction after the integer part, which it must not round up.
BENCHMARK_CAPTURE(
    readNumber, long_fraction, [](std::size_t n) { return wordOf("32767.", '9', n); }, 32767)
    ->Apply(wordLengths);
// An exponent of thousands of digits that makes the value tiny, or far too
// large.
BENCHMARK_CAPTURE(
    readNumber, huge_negative_exponent, [](std::size_t n) { return wordOf("1E-", '9', n); }, 0)
    ->Apply(wordLengths);
BENCHMARK_CAPTURE(
    readNumber, huge_positive_exponent, [](std::size_t n) { return wordOf("1E+", '9', n); },
    std::nullopt)
    ->Apply(wordLengths);
// Digits shifted far right by a long fraction and back by a long exponent:
// "0.000...0012E+<as many>" is 12.
BENCHMARK_CAPTURE(
    readNumber, fraction_shifted_back,
    [](std::size_t n) {
        const std::size_t zeros = (n - 8) / 2;
        return wordOf("0.", '0', zeros + 2) + "12E+" + std::to_string(zeros + 2);
    },
    12)
    ->Apply(wordLengths);

}  // namespace
