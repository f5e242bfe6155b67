// The one limit on the texts the tool builds.
#pragma once

#include <cstddef>

// No text that the tool builds (the command text, a line of output) may be
// longer than this; one that would be ends the run with run-time error 15.
inline constexpr std::size_t kMaxTextLength = 32750;
