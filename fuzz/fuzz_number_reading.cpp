// libFuzzer target: any bytes that begin with a digit are a number word; the
// tool's reading of it must match the harness's own reading, value for
// value, and agree on when it does not fit 16 bits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/number_oracle.h"
#include "runtime/number_reading.h"

namespace {

std::string shown(std::optional<std::int16_t> reading)
{
    return reading ? std::to_string(*reading) : std::string("does not fit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > fuzz::kMaxWordLength || data[0] < '0' || data[0] > '9')
        return 0;
    const std::string_view word(reinterpret_cast<const char*>(data), size);

    const auto actual = readNumberWord(word);
    const auto expected = fuzz::readNumber(word);
    fuzz::require(actual == expected,
                  "readNumberWord gave " + shown(actual) + ", the oracle " + shown(expected), word);
    return 0;
}
