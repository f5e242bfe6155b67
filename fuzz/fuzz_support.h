// What the fuzz targets and the drivers that run them without libFuzzer
// share: a check that gives a readable account of the input when the tool
// and the harness disagree, the escaping of bytes that the account and the
// replay's answers use, and the reading of an input's file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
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

// The start of `bytes`, escaped but for the blank, which reads better as
// itself in a line of the log, with its length: enough to see what the
// input was without flooding the log with a 40,000-byte word.
inline std::string describe(std::string_view bytes)
{
    constexpr std::size_t kShown = 80;
    std::string text;
    for (const char c : bytes.substr(0, kShown))
        text += c == ' ' ? std::string(1, c) : escaped(std::string_view(&c, 1));
    return std::to_string(bytes.size()) + " bytes \"" + text +
           (bytes.size() > kShown ? "\"..." : "\"");
}

// What a finding does when it is not left to abort: the plain driver's
// handler collects each one and lets the checks of the input go on.
using FindingHandler = void (*)(std::string_view what, std::string_view input);
inline FindingHandler findingHandler = nullptr;

// A disagreement is a finding: under libFuzzer, abort, so that libFuzzer
// keeps the input.
inline void require(bool holds, std::string_view what, std::string_view input)
{
    if (holds)
        return;
    if (findingHandler != nullptr) {
        findingHandler(what, input);
        return;
    }
    // Nothing is left to do if the account cannot be written: the abort
    // still keeps the input.
    (void)std::fprintf(stderr, "\nfuzz check failed: %.*s\ninput: %s\n",
                       static_cast<int>(what.size()), what.data(), describe(input).c_str());
    std::abort();
}

// The bytes of the file at `path`, or nothing when it cannot be read whole.
inline std::optional<std::string> contentsOf(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return std::nullopt;
    std::string contents;
    char chunk[4096];
    std::size_t length = 0;
    while ((length = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        contents.append(chunk, length);
    const bool failed = std::ferror(file) != 0;
    static_cast<void>(std::fclose(file));  // opened for reading: nothing is lost
    return failed ? std::nullopt : std::optional(contents);
}

}  // namespace fuzz
