// The POSIX platform in process: the command text joined from argv, the
// run-time error number of every errno against the manual page's list, and
// what one write answers on real outputs. The waits, and the whole of a run
// on real outputs, are tested on the built executable (tests/blackbox).
#include "runtime/platform.h"
#include "runtime/platform_posix_shared.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/program_end.h"
#include "runtime/text_limit.h"

namespace {

std::optional<std::string> joined(std::vector<std::string> arguments,
                                  std::size_t capacity = kMaxTextLength)
{
    std::vector<char*> argv(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        argv[i] = arguments[i].data();
    std::vector<char> storage(capacity);
    const auto line = readCommandLine(static_cast<int>(argv.size()), argv.data(), storage);
    if (!line)
        return std::nullopt;
    EXPECT_EQ(line->data(), storage.data());
    return std::string(line->begin(), line->end());
}

TEST(PlatformPosix, CommandTextJoinsTheArgumentsWithSingleBlanks)
{
    const std::pair<std::vector<std::string>, std::string> kCases[] = {
        {{"korvelix"}, ""},
        {{"korvelix", "wan"}, "wan"},
        {{"korvelix", "wan", "5"}, "wan 5"},
        {{"korvelix", "", "wan", ""}, " wan "},
        {{"korvelix", "a b", "\t"}, "a b \t"},
    };
    for (const auto& [arguments, text] : kCases)
        EXPECT_EQ(joined(arguments), text) << text;
}

TEST(PlatformPosix, CommandLineLongerThanItsStorageIsRefused)
{
    // The blanks between the words count: the limit is on the joined text.
    const std::string half(16375, 'a');
    EXPECT_EQ(joined({"korvelix", std::string(32750, 'a')}), std::string(32750, 'a'));
    EXPECT_EQ(joined({"korvelix", std::string(32751, 'a')}), std::nullopt);
    EXPECT_EQ(joined({"korvelix", half, half}), std::nullopt);
    EXPECT_EQ(joined({"korvelix", half, half.substr(1)}), half + " " + half.substr(1));
    EXPECT_EQ(joined({"korvelix", "", ""}, 0), std::nullopt);
    EXPECT_EQ(joined({"korvelix", ""}, 0), "");
}

// The manual page's list of error numbers, as its source says it: each
// ".It N" begins a number, each ".Er NAME" under it names an errno.
struct PageList {
    std::map<std::string, unsigned> numbers;  // by errno name
    unsigned other = 0;                       // "and every other error code"
    unsigned writeTakingNothing = 0;          // "a write that takes no bytes"
};

PageList readManualPage()
{
    std::ifstream page(KORVELIX_MANUAL_PAGE);
    PageList list;
    bool inList = false;
    unsigned number = 0;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with("The error number"))
            inList = true;
        if (!inList)
            continue;
        if (line == ".El")
            break;
        if (line.starts_with(".It "))
            number = static_cast<unsigned>(std::stoul(line.substr(4)));
        else if (line.starts_with(".Er "))
            list.numbers[line.substr(4, line.find(' ', 4) - 4)] = number;
        else if (line.starts_with("and every other"))
            list.other = number;
        else if (line.find("a write that takes no bytes") != std::string::npos)
            list.writeTakingNothing = number;
    }
    return list;
}

// Every errno that glibc names, but the two that are waited out, not
// reported: an interruption and a full output.
std::vector<int> reportedErrnos()
{
    std::vector<int> codes;
    for (int code = 1; code < 4096; ++code)
        if (strerrorname_np(code) != nullptr && code != EINTR && code != EAGAIN)
            codes.push_back(code);
    return codes;
}

TEST(PlatformPosix, EveryErrnoGivesTheNumberTheManualPageLists)
{
    const PageList page = readManualPage();
    ASSERT_GE(page.numbers.size(), 20u) << "no list of error numbers in " KORVELIX_MANUAL_PAGE;
    EXPECT_EQ(page.other, 75u);
    EXPECT_EQ(page.writeTakingNothing, kDiskFullError);
    const std::vector<int> codes = reportedErrnos();
    EXPECT_GT(codes.size(), 100u);
    for (const int code : codes) {
        const auto listed = page.numbers.find(strerrorname_np(code));
        const unsigned expected = listed == page.numbers.end() ? page.other : listed->second;
        EXPECT_EQ(errorNumberForSystemError(code), expected) << strerrorname_np(code);
    }
}

// A descriptor put in place of an output for a test, and the output put
// back afterwards.
class OutputOn {
public:
    OutputOn(Output output, int descriptor)
        : standard_(output == Output::standardOutput ? STDOUT_FILENO : STDERR_FILENO),
          saved_(dup(standard_))
    {
        dup2(descriptor, standard_);
    }
    ~OutputOn()
    {
        dup2(saved_, standard_);
        close(saved_);
    }
    OutputOn(const OutputOn&) = delete;
    OutputOn& operator=(const OutputOn&) = delete;

private:
    int standard_;
    int saved_;
};

// A pipe's two ends, closed at the end of a test.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(ends), 0); }
    ~Pipe()
    {
        for (const int end : ends)
            if (end >= 0)
                close(end);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void fill() const
    {
        const std::string block(4096, 'f');
        while (write(ends[1], block.data(), block.size()) > 0) {}
    }
    int ends[2] = {-1, -1};
};

void onAlarm(int /*signal*/) {}

// What one write of three bytes to `output` answers, with `descriptor` in
// its place, and the errno after it.
std::pair<std::ptrdiff_t, int> answerOn(Output output, int descriptor)
{
    const OutputOn on(output, descriptor);
    errno = 0;
    const std::ptrdiff_t answer = writeOnce(output, "abc", 3);
    return {answer, errno};
}

std::pair<std::ptrdiff_t, int> onDevNull(Output output)
{
    const int null = open("/dev/null", O_WRONLY);
    const auto answer = answerOn(output, null);
    close(null);
    return answer;
}

std::pair<std::ptrdiff_t, int> onFullNonBlockingPipe(Output output)
{
    const Pipe full;
    fcntl(full.ends[1], F_SETFL, O_NONBLOCK);
    full.fill();
    return answerOn(output, full.ends[1]);
}

// A full pipe that blocks, and an alarm 50 ms later whose handler does not
// restart the write.
std::pair<std::ptrdiff_t, int> onFullPipeAsAnAlarmComes(Output output)
{
    const Pipe full;
    fcntl(full.ends[1], F_SETFL, O_NONBLOCK);
    full.fill();
    fcntl(full.ends[1], F_SETFL, 0);
    struct sigaction alarm {};
    alarm.sa_handler = onAlarm;
    struct sigaction saved {};
    sigaction(SIGALRM, &alarm, &saved);
    const itimerval soon{{0, 0}, {0, 50'000}};
    setitimer(ITIMER_REAL, &soon, nullptr);
    const auto answer = answerOn(output, full.ends[1]);
    sigaction(SIGALRM, &saved, nullptr);
    return answer;
}

// A pipe whose reader went away: EPIPE, with SIGPIPE ignored as the tool
// ignores it, not the signal that would end the tests.
std::pair<std::ptrdiff_t, int> onPipeWithoutReader(Output output)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    sigaction(SIGPIPE, &ignore, &saved);
    Pipe gone;
    close(gone.ends[0]);
    gone.ends[0] = -1;
    const auto answer = answerOn(output, gone.ends[1]);
    sigaction(SIGPIPE, &saved, nullptr);
    return answer;
}

// One kind of real output, and what a write to it answers.
struct OutputKind {
    const char* what;
    std::pair<std::ptrdiff_t, int> (*write)(Output);
    std::ptrdiff_t answer;
    int error;  // the errno after a refusal
};

void expectAnswer(const OutputKind& kind, Output output)
{
    const char* const name = output == Output::standardOutput ? "output" : "error";
    const auto [answer, error] = kind.write(output);
    EXPECT_EQ(answer, kind.answer) << kind.what << " on standard " << name;
    if (answer == kRefused) {
        EXPECT_EQ(error, kind.error) << kind.what << " on standard " << name;
    }
}

// What one write answers on each kind of real output: taken whole, no room
// yet on a full non-blocking pipe, an interruption of a write that blocks,
// and a refusal with its errno, on standard output and standard error alike.
TEST(PlatformPosix, EachAnswerOfTheSystemToAWrite)
{
    const OutputKind kOutputs[] = {
        {"/dev/null", onDevNull, 3, 0},
        {"a full non-blocking pipe", onFullNonBlockingPipe, kFull, 0},
        {"a full pipe as an alarm comes", onFullPipeAsAnAlarmComes, kInterrupted, 0},
        {"a pipe without reader", onPipeWithoutReader, kRefused, EPIPE},
    };
    for (const OutputKind& kind : kOutputs) {
        for (const Output output : {Output::standardOutput, Output::standardError})
            expectAnswer(kind, output);
    }
}

// Only an interruption and no room yet are written again; every other errno
// is a refusal.
TEST(PlatformPosix, OnlyAnInterruptionAndAFullOutputAreWrittenAgain)
{
    EXPECT_EQ(answerForWriteError(EINTR), kInterrupted);
    EXPECT_EQ(answerForWriteError(EAGAIN), kFull);
    EXPECT_EQ(answerForWriteError(EWOULDBLOCK), kFull);
    for (const int final : {EBADF, EIO, ENOSPC, EPIPE, EFBIG, EINVAL, EPERM})
        EXPECT_EQ(answerForWriteError(final), kRefused) << strerrorname_np(final);
}

}  // namespace
