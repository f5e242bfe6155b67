// The scripted platform of the unit tests (platform_scripted.h): the writes,
// the screen and the end; the command line and the signals are main's, which
// the unit tests do not link. A refusal's system error is the run-time error
// number it gives; an interruption and a full output have codes of their own
// that no number takes.
#include "runtime/platform_scripted.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "runtime/platform.h"

namespace scripted {
namespace {

constexpr long kInterrupted = -1;
constexpr long kFull = -2;
// More hand-overs than any test asks for: a loop that would never end
// fails the test at once, instead of hanging it.
constexpr std::size_t kMostHandOvers = 10'000;

std::vector<Step> script;
std::size_t next = 0;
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
    std::vector<Step> steps(lines, takes(static_cast<std::size_t>(-1)));
    steps.insert(steps.end(), last.begin(), last.end());
    return steps;
}

void start(std::vector<Step> steps)
{
    script = std::move(steps);
    next = 0;
    lastError = 0;
    done = {};
}

const Record& record()
{
    return done;
}

std::optional<RuntimeError> reported()
{
    // "\nError 6 at pgm-ctr: 1170", read back.
    RuntimeError error{};
    const char* const end = done.screen.data() + done.screen.size();
    const std::size_t number = done.screen.find("Error ");
    const std::size_t place = done.screen.find(" at pgm-ctr: ");
    if (number == std::string::npos || place == std::string::npos)
        return std::nullopt;
    std::from_chars(done.screen.data() + number + 6, end, error.errorNumber);
    std::from_chars(done.screen.data() + place + 13, end, error.place);
    return error;
}

}  // namespace scripted

using scripted::Step;

std::ptrdiff_t writeStandardOutput(const char* bytes, std::size_t length)
{
    if (scripted::done.handedOver.size() == scripted::kMostHandOvers)
        throw std::runtime_error("standard output was asked to take bytes 10,000 times in one "
                                 "run: a loop that does not end");
    scripted::done.handedOver.push_back(length);
    const Step step = scripted::next < scripted::script.size() ? scripted::script[scripted::next++]
                                                               : scripted::takes(length);
    switch (step.kind) {
    case Step::Kind::takes: {
        const std::size_t taken = std::min(step.bytes, length);
        scripted::done.output.append(bytes, taken);
        return static_cast<std::ptrdiff_t>(taken);
    }
    case Step::Kind::interrupted:
        scripted::lastError = scripted::kInterrupted;
        return -1;
    case Step::Kind::full:
        scripted::lastError = scripted::kFull;
        return -1;
    case Step::Kind::refuses:
        break;
    }
    scripted::lastError = static_cast<long>(step.errorNumber);
    return -1;
}

long lastWriteError()
{
    return scripted::lastError;
}

bool waitToWriteAgain(long systemError)
{
    if (systemError == scripted::kFull)
        ++scripted::done.waits;
    return systemError == scripted::kInterrupted || systemError == scripted::kFull;
}

unsigned errorNumberForSystemError(long systemError)
{
    return static_cast<unsigned>(systemError);
}

void writeScreen(const char* bytes, std::size_t length)
{
    scripted::done.screen.append(bytes, length);
}

void endProcess(int status)
{
    throw scripted::ProcessEnd{status};
}
