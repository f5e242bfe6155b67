// The place numbers the generator reports for each line it writes, read off
// the test double (runtime/test_platform.h). Test code only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "runtime/test_platform.h"

namespace scripted {

// The places that `write` reports for each line it writes, one write a
// line, when that line's write is refused at once (its text's place) and
// after its text (its line end's place): one pair a line, for lines whose
// texts are `textLengths` long. A pair holds 0 where the write did not end
// the run with a report of its own.
template <typename Write>
std::vector<std::pair<unsigned, unsigned>>
placesOfEachLine(const Write& write, const std::vector<std::size_t>& textLengths)
{
    // Any refusal's reason will do: the place does not depend on it.
    constexpr unsigned kAnyReason = 75;
    std::vector<std::pair<unsigned, unsigned>> places;
    for (std::size_t line = 0; line < textLengths.size(); ++line) {
        const auto placeOf = [&write](std::vector<Step> steps) {
            // A run-time error ends the run with status 2.
            start(std::move(steps));
            return endOf(write) == 2 && reported() ? reported()->place : 0u;
        };
        const unsigned atText = placeOf(after(line, {refuses(kAnyReason)}));
        const unsigned atLineEnd =
            placeOf(after(line, {takes(textLengths[line]), refuses(kAnyReason)}));
        places.emplace_back(atText, atLineEnd);
    }
    return places;
}

}  // namespace scripted
