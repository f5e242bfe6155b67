// The unit tests' test double of the platform (test_platform.h): the writes,
// the waits and the end; the command line and the signals are main's, which
// the unit tests do not link. A refusal's system error is the run-time error
// number it gives.
#include "runtime/test_platform.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "runtime/platform.h"

namespace scripted {
namespace {

// More writes than any test asks for: a loop that would never end ends the
// run at once, with kNeverEnds, instead of hanging the test.
constexpr std::size_t kMostWrites = 100;

// One output's script and how far it has gone.
struct Script {
    std::vector<Step> steps;
    // Index of the step that answers the next write; once it equals steps.size(), writes are taken
    // whole.
    std::size_t next = 0;
};

Script outputScript;
Script errorScript;
// Set by a refused write and cleared by start(); a write taken later leaves it as it was.
long lastError = 0;
Record done;

}  // namespace

Step takes(std::size_t bytes)
{
    return {Step::Kind::takes, bytes, 0};
}

Step interrupted()
{
    return {Step::Kind::interrupted, 0, 0};
}

Step full()
{
    return {Step::Kind::full, 0, 0};
}

Step refuses(unsigned errorNumber)
{
    return {Step::Kind::refuses, 0, errorNumber};
}

std::vector<Step> after(std::size_t lines, std::vector<Step> last)
{
    // The largest size_t means "whole": writeOnce cuts it down to the length it is given.
    std::vector<Step> steps(lines, takes(static_cast<std::size_t>(-1)));
    steps.insert(steps.end(), last.begin(), last.end());
    return steps;
}

void start(std::vector<Step> steps, std::vector<Step> errorSteps)
{
    // This state is global and outlives the run, so a test can read it after endOf; without this
    // reset the next run would inherit it.
    outputScript = {std::move(steps), 0};
    errorScript = {std::move(errorSteps), 0};
    lastError = 0;
    done = {};
}

const Record& record()
{
    // A reference to the live record: the next start() clears what it shows.
    return done;
}

std::optional<RuntimeError> reported()
{
    // "\nError 6 at pgm-ctr: 1170", read back.
    const std::string& text = done.standardError;
    RuntimeError error{};
    const char* const end = text.data() + text.size();
    const std::size_t number = text.find("Error ");
    const std::size_t place = text.find(" at pgm-ctr: ");
    if (number == std::string::npos || place == std::string::npos)
        return std::nullopt;
    // 6 is the length of "Error "; parsing stops at the blank after the number. Where no digits
    // follow, the field keeps its 0.
    std::from_chars(text.data() + number + 6, end, error.errorNumber);
    std::from_chars(text.data() + place + 13, end, error.place);
    return error;
}

std::vector<std::string> splitsTakenWrongly(Output output, const std::function<void()>& write,
                                            std::string_view expected, std::optional<int> status)
{
    const bool isOutput = output == Output::standardOutput;
    const std::size_t length = expected.size();
    std::vector<std::string> wrong;
    // For 3 bytes the splits are 1+1, 1+2 and 2+1. After 1+1 the script has run out, so a third
    // write takes the last byte. Fewer than 2 bytes give no split, and the result is empty.
    for (std::size_t first = 1; first < length; ++first) {
        for (std::size_t second = 1; first + second <= length; ++second) {
            const std::vector<Step> steps{takes(first), takes(second)};
            start(isOutput ? steps : std::vector<Step>{}, isOutput ? std::vector<Step>{} : steps);
            const std::optional<int> ended = endOf(write);
            // Each write should ask for all that is left, so the lengths show where it began: 5
            // bytes split 1+2 give 5, 4, 2.
            std::vector<std::size_t> writes{length, length - first};
            if (first + second < length)
                writes.push_back(length - first - second);
            // An empty `status` matches a `write` that returned without ending the process.
            const bool right = ended == status &&
                               (isOutput ? done.output : done.standardError) == expected &&
                               (isOutput ? done.writes : done.errorWrites) == writes;
            if (!right)
                wrong.push_back(std::to_string(first) + "+" + std::to_string(second));
        }
    }
    return wrong;
}

}  // namespace scripted

using scripted::Step;

std::ptrdiff_t writeOnce(Output output, const char* bytes, std::size_t length)
{
    const bool isOutput = output == Output::standardOutput;
    std::vector<std::size_t>& writes =
        isOutput ? scripted::done.writes : scripted::done.errorWrites;
    scripted::Script& script = isOutput ? scripted::outputScript : scripted::errorScript;
    // Checked before the write is recorded, so the 101st call throws and the record keeps 100
    // lengths.
    if (writes.size() == scripted::kMostWrites)
        throw scripted::ProcessEnd{scripted::kNeverEnds};
    writes.push_back(length);
    const Step step =
        script.next < script.steps.size() ? script.steps[script.next++] : scripted::takes(length);
    switch (step.kind) {
    case Step::Kind::takes: {
        const std::size_t taken = std::min(step.bytes, length);
        (isOutput ? scripted::done.output : scripted::done.standardError).append(bytes, taken);
        return static_cast<std::ptrdiff_t>(taken);
    }
    case Step::Kind::interrupted:
        return kInterrupted;
    case Step::Kind::full:
        return kFull;
    case Step::Kind::refuses:
        break;
    }
    // Kept for lastWriteError; errorNumberForSystemError hands it back unchanged, so refuses(75)
    // is seen as error 75.
    scripted::lastError = static_cast<long>(step.errorNumber);
    return kRefused;
}

long lastWriteError()
{
    return scripted::lastError;
}

void waitForRoom(Output /*output*/)
{
    // Returns at once: the next step of the script, not time, decides whether there is room.
    ++scripted::done.waits;
}

unsigned errorNumberForSystemError(long systemError)
{
    return static_cast<unsigned>(systemError);
}

void endProcess(int status)
{
    // The exception unwinds to endOf, so control does not come back to the caller, as with a real
    // end.
    throw scripted::ProcessEnd{status};
}
