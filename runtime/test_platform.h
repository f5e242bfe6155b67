// The unit tests' test double of the platform: each write to standard output
// or standard error is answered by the next step of that output's script,
// and what each output took, the writes, the waits and how the process ended
// are recorded, so that every outcome of a write is a row of a table that
// runs in process. Test code only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform.h"
#include "runtime/program_end.h"

namespace scripted {

// One answer to a write.
struct Step {
    enum class Kind { takes, interrupted, full, refuses };
    Kind kind = Kind::takes;
    std::size_t bytes = 0;     // takes: so many of the bytes, at most all
    unsigned errorNumber = 0;  // refuses: the run-time error its reason gives
};

// Takes so many of the bytes written (0: a write that takes nothing).
Step takes(std::size_t bytes);
// Takes nothing, and is to be made again at once, as after a signal.
Step interrupted();
// Takes nothing for want of room, and is to be made again after a wait.
Step full();
// Refused for a reason that gives run-time error `errorNumber`.
Step refuses(unsigned errorNumber);

// The steps that take `lines` writes whole, then answer the next with
// `last`: the writes of the lines before a line, and a step at that line.
std::vector<Step> after(std::size_t lines, std::vector<Step> last);

// What the run did on the platform.
struct Record {
    std::string output;                    // what standard output took
    std::vector<std::size_t> writes;       // the length of each write to it
    std::string standardError;             // what standard error took
    std::vector<std::size_t> errorWrites;  // the length of each write to it
    int waits = 0;                         // the waits for room, on either
};

// Starts a run: every record cleared, and the writes to come answered by
// `steps` on standard output and by `errorSteps` on standard error, each
// write after them taken whole.
void start(std::vector<Step> steps = {}, std::vector<Step> errorSteps = {});

const Record& record();

// The end of the process, thrown by endProcess so that a test can see it.
struct ProcessEnd {
    int status;
};

// The status of a run ended by the test double after 100 writes to one
// output: a write loop that does not end. No process ends with it.
inline constexpr int kNeverEnds = -1;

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

// The error in the report on standard error, or nothing where there is none.
std::optional<RuntimeError> reported();

// Runs `write` once for each way `output` can take its bytes, `expected`,
// in parts: in two, split at every byte, and in three, split at every pair
// of bytes. Returns the splits, as "5+7", after which the run did not end
// with `status`, the output did not hold `expected` once, or a write after
// the first did not begin where the last one's part ended.
std::vector<std::string> splitsTakenWrongly(Output output, const std::function<void()>& write,
                                            std::string_view expected, std::optional<int> status);

}  // namespace scripted
