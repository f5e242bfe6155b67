// What the fuzz targets and the replay driver share: a check that stops the
// run with a readable account of the input when the tool and the harness
// disagree, and the escaping of bytes that the account and the replay's
// answers use.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Bytes as printable text, the same on every architecture whatever the
// signedness of char: a byte from 21 to 7E stands as itself, but for the
// backslash and the quote; every other one, the blank included, as \xHH. So
// the text holds no blank and no quote, and splits and quotes plainly.
inline std::string escaped(std::string_view bytes)
{
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            text += "\\x";
            text += kHex[byte >> 4U];
            text += kHex[byte & 0xFU];
        }
    }
    return text;
}

// The start of `bytes`, escaped, with its length: enough to see what the
// input was without flooding the log with a 40,000-byte word.
inline std::string describe(std::string_view bytes)
{
    constexpr std::size_t kShown = 80;
    return std::to_string(bytes.size()) + " bytes \"" + escaped(bytes.substr(0, kShown)) +
           (bytes.size() > kShown ? "\"..." : "\"");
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
