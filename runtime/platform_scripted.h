// A platform for the unit tests in place of the system's: each hand-over of
// bytes to standard output is answered by the next step of a script, and
// what the screen gets and how the process ends are recorded, so that every
// outcome of a write is a row of a table that runs in process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/program_end.h"

namespace scripted {

// One answer to a hand-over of bytes to standard output.
struct Step {
    enum class Kind { takes, interrupted, full, refuses };
    Kind kind = Kind::takes;
    std::size_t bytes = 0;     // takes: so many of the bytes, at most all
    unsigned errorNumber = 0;  // refuses: the run-time error its reason gives
};

// Takes so many of the bytes handed over (0: a write that takes nothing).
Step takes(std::size_t bytes);
// Refused, and to be made again at once, as after a signal.
Step interrupted();
// Refused for want of room, and to be made again after a wait for it.
Step full();
// Refused for a reason that gives run-time error `errorNumber`.
Step refuses(unsigned errorNumber);

// The steps that take `lines` hand-overs whole, then answer the next with
// `last`: the writes of the lines before a line, and a step at that line.
std::vector<Step> after(std::size_t lines, std::vector<Step> last);

// What the run did on the platform.
struct Record {
    std::string output;                   // what standard output took
    std::vector<std::size_t> handedOver;  // the length of each hand-over
    int waits = 0;                        // the waits for room
    std::string screen;                   // what the screen got
};

// Starts a run: every record cleared, and the hand-overs to come answered
// by `steps`, each after them taken whole.
void start(std::vector<Step> steps = {});

const Record& record();

// The end of the process, thrown by endProcess so that a test can see it.
struct ProcessEnd {
    int status;
};

// Calls `body` and returns the status the process ended with, or nothing
// when `body` returned.
template <typename Body> std::optional<int> endOf(const Body& body)
{
    try {
        body();
    } catch (const ProcessEnd& end) {
        return end.status;
    }
    return std::nullopt;
}

// The error in the report on the screen, or nothing where there is none.
std::optional<RuntimeError> reported();

// The places that `write` reports for each line it writes, one write a
// line, when that line's write is refused at once (its text's place) and
// after its text (its line end's place): one pair a line, for lines whose
// texts are `textLengths` long. A pair holds 0 where the write did not end
// the run with a report.
template <typename Write>
std::vector<std::pair<unsigned, unsigned>>
placesOfEachLine(const Write& write, const std::vector<std::size_t>& textLengths)
{
    std::vector<std::pair<unsigned, unsigned>> places;
    for (std::size_t line = 0; line < textLengths.size(); ++line) {
        start(after(line, {refuses(75)}));
        const auto atText = endOf(write) == 2 && reported() ? reported()->place : 0;
        start(after(line, {takes(textLengths[line]), refuses(75)}));
        const auto atLineEnd = endOf(write) == 2 && reported() ? reported()->place : 0;
        places.emplace_back(atText, atLineEnd);
    }
    return places;
}

}  // namespace scripted
