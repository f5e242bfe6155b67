// What both fuzz targets share: a check that stops the run with a readable
// account of the input when the tool and the harness disagree.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// The start of `bytes` as C-like text, with its length: enough to see what
// the input was without flooding the log with a 40,000-byte word.
inline std::string describe(std::string_view bytes)
{
    constexpr std::size_t kShown = 80;
    std::string text = std::to_string(bytes.size()) + " bytes \"";
    for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            constexpr std::string_view kHex = "0123456789ABCDEF";
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xFu];
        }
    }
    text += bytes.size() > kShown ? "\"..." : "\"";
    return text;
}

// A disagreement is a finding: abort, so that libFuzzer keeps the input.
inline void require(bool holds, std::string_view what, std::string_view input)
{
    if (holds)
        return;
    // Nothing is left to do if the account cannot be written: the abort
    // still keeps the input.
    (void)std::fprintf(stderr, "\nfuzz check failed: %.*s\ninput: %s\n",
                       static_cast<int>(what.size()), what.data(), describe(input).c_str());
    std::abort();
}

}  // namespace fuzz
