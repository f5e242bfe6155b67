// The one limit on the texts the tool builds.
#pragma once

#include <cstddef>
#include <string_view>

// No text that the tool builds (the command text, a line of output) may be
// longer than this; one that would be ends the run with run-time error 15.
inline constexpr std::size_t kMaxTextLength = 32750;

// Every line of output ends in these two bytes, 13 and 10, on every platform.
inline constexpr std::string_view kLineEnd = "\r\n";

// The longest line of output with its line end: the size of the storage a
// line is built in, so that building one never allocates.
inline constexpr std::size_t kMaxLineLength = kMaxTextLength + kLineEnd.size();
