// The Windows platform: where the program's name ends on a command line, the
// command text's UTF-8, the error numbers of refused writes, and writes on
// real pipes put in place of the standard handles, given all their bytes by
// the tool's own write loop.
#include "runtime/platform.h"
#include "runtime/platform_win32.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/text_limit.h"
#include "runtime/write_all.h"

namespace {

using namespace std::string_view_literals;

struct NameCase {
    std::wstring_view commandLine;
    std::wstring_view rest;
};

// The one blank that ends the name is Windows' separator, not the text's:
// it goes with the name. Every other separator, and every further blank,
// stays.
constexpr NameCase kNameCases[] = {
    {L"\"C:\\Program Files\\korvelix.exe\" wan 5", L"wan 5"},
    {L"korvelix.exe wan 5", L"wan 5"},
    {L"korvelix.exe\twan", L"\twan"},       // a tab ends the name and is kept
    {L"korvelix.exe \twan", L"\twan"},      // a tab after the blank is the text's
    {L"\"korvelix.exe\"wan", L"wan"},       // a quoted name needs no blank after it
    {L"\"korvelix.exe\"\twan", L"\twan"},   // nor takes the tab after it
    {L"\"korvelix.exe\"  wan", L" wan"},    // only one blank goes with the name
    {L"ko\"rv elix\" wan", L"elix\" wan"},  // a quote inside a name is plain
    {L"\"C:\\korvelix wan 5", L""},         // an unclosed quote runs to the end
    {L"korvelix.exe \"wan 5\"", L"\"wan 5\""},
    {L"korvelix.exe  a\\\"b  ", L" a\\\"b  "},
    {L"korvelix.exe ", L""},
    {L"korvelix.exe", L""},
    {L" wan", L"wan"},  // a blank first: the name is empty
    {L"", L""},
};

TEST(PlatformWin32, TextAfterProgramName)
{
    for (const NameCase& c : kNameCases)
        EXPECT_EQ(textAfterProgramName(c.commandLine), c.rest)
            << testing::PrintToString(std::wstring(c.commandLine));
}

// The program's name as textAfterProgramName removes it from a command line:
// without the blank that goes with it, and without the quotes around it.
std::wstring_view removedName(std::wstring_view commandLine)
{
    std::wstring_view removed =
        commandLine.substr(0, commandLine.size() - textAfterProgramName(commandLine).size());
    if (removed.ends_with(L' '))
        removed.remove_suffix(1);
    if (removed.starts_with(L'"'))
        removed = removed.substr(1, removed.find(L'"', 1) - 1);
    return removed;
}

// The name removed is the one Windows itself reads as the program's: its
// CommandLineToArgvW gives it as the first argument.
TEST(PlatformWin32, RemovedNameIsTheOneWindowsReads)
{
    // shell32 stays loaded to the end of the test program: no early return
    // of a failed assertion can leak it.
    static const HMODULE shell = LoadLibraryW(L"shell32.dll");
    ASSERT_NE(shell, nullptr);
    using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
    const auto split = reinterpret_cast<Split>(
        reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW")));
    ASSERT_NE(split, nullptr);
    for (const NameCase& c : kNameCases) {
        // To CommandLineToArgvW an empty line stands for the running program.
        if (c.commandLine.empty())
            continue;
        const std::wstring commandLine(c.commandLine);
        int count = 0;
        LPWSTR* arguments = split(commandLine.c_str(), &count);
        ASSERT_NE(arguments, nullptr);
        EXPECT_EQ(arguments[0], removedName(commandLine)) << testing::PrintToString(commandLine);
        LocalFree(arguments);
    }
}

// The command text's limit is that of Linux, where `korvelix T` holds a T
// of 32,750 bytes: the blank after the name is not counted.
TEST(PlatformWin32, CommandTextAfterTheNameHoldsTheLimit)
{
    for (const std::wstring_view name : {L"korvelix.exe", L"\"C:\\Program Files\\korvelix.exe\""}) {
        for (const std::size_t length : {kMaxTextLength, kMaxTextLength + 1}) {
            const std::wstring commandLine = std::wstring(name) + L' ' + std::wstring(length, L'0');
            std::array<char, kMaxTextLength> storage{};
            const auto text = utf8FromWide(textAfterProgramName(commandLine), storage);
            EXPECT_EQ(text.has_value(), length <= kMaxTextLength)
                << testing::PrintToString(std::wstring(name)) << " and " << length << " bytes";
            if (text) {
                EXPECT_EQ(std::string_view(text->data(), text->size()), std::string(length, '0'));
            }
        }
    }
}

TEST(PlatformWin32, CommandTextIgnoresArgv)
{
    std::string name = "korvelix.exe";
    std::string word = "argv-only";
    std::array<char*, 3> argv{name.data(), word.data(), nullptr};
    std::array<char, 32750> storage{};
    std::array<char, 32750> again{};
    const auto read = readCommandLine(2, argv.data(), storage);
    const auto readWithoutArgv = readCommandLine(0, nullptr, again);
    ASSERT_TRUE(read && readWithoutArgv);
    const std::string text(read->begin(), read->end());
    EXPECT_EQ(text, std::string(readWithoutArgv->begin(), readWithoutArgv->end()));
    EXPECT_EQ(text.find("argv-only"), std::string::npos);
    EXPECT_EQ(text.find("korvelix_unit_tests"), std::string::npos);  // the name is gone
}

TEST(PlatformWin32, BreakRequestsAloneAreIgnored)
{
    const std::pair<DWORD, bool> kEvents[] = {
        {CTRL_C_EVENT, true},       {CTRL_BREAK_EVENT, true},     {CTRL_CLOSE_EVENT, false},
        {CTRL_LOGOFF_EVENT, false}, {CTRL_SHUTDOWN_EVENT, false},
    };
    for (const auto& [event, goesOn] : kEvents)
        EXPECT_EQ(goesOnAt(event), goesOn) << "event " << event;
}

TEST(PlatformWin32, Utf8FromWide)
{
    const struct {
        std::wstring_view wide;
        std::string_view utf8;
    } cases[] = {
        {L"", ""},
        {L"wan 5", "wan 5"},
        {L"\t\"\\", "\t\"\\"},
        {L"w\u00e4n", "w\xc3\xa4n"},
        {L"\u20ac", "\xe2\x82\xac"},
        {L"\xd83d\xde00", "\xf0\x9f\x98\x80"},  // a pair is one character
        {L"a\xd800", "a\xef\xbf\xbd"},          // a lone surrogate is U+FFFD
        {L"\xdc00z", "\xef\xbf\xbdz"},
    };
    for (const auto& c : cases) {
        std::array<char, 16> storage{};
        const auto utf8 = utf8FromWide(c.wide, storage);
        ASSERT_TRUE(utf8.has_value());
        EXPECT_EQ(std::string_view(utf8->data(), utf8->size()), c.utf8)
            << testing::PrintToString(std::wstring(c.wide));
    }
}

TEST(PlatformWin32, Utf8LongerThanItsStorageIsRefused)
{
    // Three bytes of UTF-8 for each of these characters.
    std::array<char, 6> storage{};
    EXPECT_TRUE(utf8FromWide(L"\u20ac\u20ac", storage).has_value());
    EXPECT_FALSE(utf8FromWide(L"\u20ac\u20ac!", storage).has_value());
    EXPECT_FALSE(utf8FromWide(L"1234567", storage).has_value());
}

TEST(PlatformWin32, RefusedWritesByReason)
{
    const struct {
        long systemError;
        unsigned errorNumber;
    } cases[] = {
        {ERROR_INVALID_HANDLE, 51},  // a closed standard output
        {ERROR_DISK_FULL, 61},       // a full medium is reported
        {ERROR_HANDLE_DISK_FULL, 61},
        {ERROR_BROKEN_PIPE, 75},         // the reader went away
        {ERROR_NO_DATA, 75},             // the pipe is being closed
        {ERROR_PIPE_NOT_CONNECTED, 75},  // a closed pipe under Wine
        {ERROR_NOT_READY, 71},           // a hung-up terminal under Wine
        {ERROR_ACCESS_DENIED, 75},
        {ERROR_NOT_ENOUGH_MEMORY, 7},
        {ERROR_OUT_OF_PAPER, 27},
        {ERROR_GEN_FAILURE, 57},
        {ERROR_WRITE_PROTECT, 70},
        {ERROR_ARENA_TRASHED, 241},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorNumberForSystemError(c.systemError), c.errorNumber)
            << "code " << c.systemError;
}

TEST(PlatformWin32, CodesPastTheDosRangeAreAccessDeniedButAFullDisk)
{
    for (long code = 34; code <= 0xFFFF; ++code) {
        const bool fullDisk = code == ERROR_HANDLE_DISK_FULL || code == ERROR_DISK_FULL;
        ASSERT_EQ(errorNumberForSystemError(code), fullDisk ? 61u : 75u) << "code " << code;
    }
    EXPECT_EQ(errorNumberForSystemError(0x7FFFFFFF), 75u);
    EXPECT_EQ(errorNumberForSystemError(-1), 75u);
}

TEST(PlatformWin32, EveryCodeGivesAWriteErrorTheReportKnows)
{
    const std::set<unsigned> writeErrors{7,  27, 51, 53, 57, 61, 67, 68,
                                         70, 71, 72, 74, 75, 76, 241};
    for (long code = 0; code <= 33; ++code)
        EXPECT_TRUE(writeErrors.contains(errorNumberForSystemError(code))) << "code " << code;
}

// A pipe put in place of a standard handle for one test, and the handle put
// back afterwards.
class StandardHandle {
public:
    explicit StandardHandle(DWORD which) : which_(which), saved_(GetStdHandle(which))
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, FALSE};
        CreatePipe(&reader_, &writer_, &inherit, 1 << 16);
        SetStdHandle(which_, writer_);
    }
    ~StandardHandle()
    {
        SetStdHandle(which_, saved_);
        for (const HANDLE end : {reader_, writer_})
            if (end != nullptr)
                CloseHandle(end);
    }
    StandardHandle(const StandardHandle&) = delete;
    StandardHandle& operator=(const StandardHandle&) = delete;

    // Everything written so far; the writing end is closed first.
    std::string written()
    {
        CloseHandle(writer_);
        writer_ = nullptr;
        std::string bytes;
        char chunk[4096];
        DWORD length = 0;
        while (ReadFile(reader_, chunk, sizeof chunk, &length, nullptr) != FALSE && length > 0)
            bytes.append(chunk, length);
        return bytes;
    }

    void closeReader()
    {
        CloseHandle(reader_);
        reader_ = nullptr;
    }

    void replaceWith(HANDLE handle) const { SetStdHandle(which_, handle); }

private:
    DWORD which_;
    HANDLE saved_;
    HANDLE reader_ = nullptr;
    HANDLE writer_ = nullptr;
};

// Line feeds, byte 26 and byte 0 pass untranslated.
constexpr std::string_view kRawBytes = "a\nb\r\n\x1a\0z\r"sv;

TEST(PlatformWin32, StandardOutputTakesRawBytes)
{
    StandardHandle output(STD_OUTPUT_HANDLE);
    const std::ptrdiff_t accepted =
        writeOnce(Output::standardOutput, kRawBytes.data(), kRawBytes.size());
    EXPECT_EQ(accepted, static_cast<std::ptrdiff_t>(kRawBytes.size()));
    EXPECT_EQ(output.written(), kRawBytes);
}

TEST(PlatformWin32, MissingStandardOutputIsAnInvalidHandle)
{
    constexpr long kInvalidHandle = ERROR_INVALID_HANDLE;
    const std::array<HANDLE, 2> kMissing{nullptr, INVALID_HANDLE_VALUE};
    StandardHandle output(STD_OUTPUT_HANDLE);
    for (const HANDLE missing : kMissing) {
        output.replaceWith(missing);
        EXPECT_EQ(writeOnce(Output::standardOutput, "x", 1), kRefused);
        EXPECT_EQ(lastWriteError(), kInvalidHandle);
        EXPECT_EQ(errorNumberForSystemError(lastWriteError()), 51u);
    }
}

TEST(PlatformWin32, PipeWithoutReaderRefusesTheWrite)
{
    StandardHandle output(STD_OUTPUT_HANDLE);
    output.closeReader();
    EXPECT_EQ(writeOnce(Output::standardOutput, "x\r\n", 3), kRefused);
    EXPECT_NE(lastWriteError(), 0);
    EXPECT_EQ(errorNumberForSystemError(lastWriteError()), 75u);
}

// A wait of the platform's that must end by a deadline: one that does not
// ends the test program with a message that says what hung, rather than
// leaving it to CTest's timeout.
class Deadline {
public:
    explicit Deadline(const char* what)
        : watch_([this, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
                  static_cast<void>(std::fprintf(stderr, "%s had not ended after 20 s\n", what));
                  std::_Exit(3);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        watch_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

// A pipe whose writing end is in the non-blocking mode, filled until it
// takes nothing more: its two ends and the number of bytes in it.
struct FullPipe {
    HANDLE reader;
    HANDLE writer;
    std::size_t filled;
};

FullPipe fullNonBlockingPipe()
{
    // Named for this process: CTest runs the tests that use one side by
    // side, and a second pipe of the same name would be refused.
    const std::wstring name =
        L"\\\\.\\pipe\\korvelix-unit-test-non-blocking-" + std::to_wstring(GetCurrentProcessId());
    FullPipe pipe{CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   4096, 4096, 0, nullptr),
                  INVALID_HANDLE_VALUE, 0};
    if (pipe.reader == INVALID_HANDLE_VALUE)
        return pipe;
    pipe.writer =
        CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (pipe.writer == INVALID_HANDLE_VALUE ||
        SetNamedPipeHandleState(pipe.writer, &mode, nullptr, nullptr) == FALSE)
        return pipe;
    // Filled in blocks, then a byte at a time, until it takes nothing more.
    const std::string block(256, 'f');
    for (const DWORD size : {static_cast<DWORD>(block.size()), DWORD{1}}) {
        DWORD accepted = 1;
        while (accepted > 0 &&
               WriteFile(pipe.writer, block.data(), size, &accepted, nullptr) != FALSE)
            pipe.filled += accepted;
    }
    return pipe;
}

// Everything that arrives at the reading end, read after `stall`
// milliseconds, until the writing end is closed.
std::string readAfter(HANDLE reader, DWORD stall)
{
    Sleep(stall);
    std::string received;
    char chunk[4096];
    DWORD length = 0;
    while (ReadFile(reader, chunk, sizeof chunk, &length, nullptr) != FALSE)
        received.append(chunk, length);
    return received;
}

// The processor time, user and system, that this thread has taken.
double threadSeconds()
{
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto ticks = [](FILETIME time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32U) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;  // 100 ns ticks
}

// The line as a reader receives it when `write` hands it to a full
// non-blocking pipe put in place of the standard handle `which`, and which
// is read only after `stall` milliseconds: after the bytes that filled the
// pipe, whole and once. Returns the processor time that `write` took.
template <typename Write> double expectFullPipeWaitedOut(DWORD which, Write write, DWORD stall)
{
    const FullPipe pipe = fullNonBlockingPipe();
    EXPECT_NE(pipe.reader, INVALID_HANDLE_VALUE);
    EXPECT_NE(pipe.writer, INVALID_HANDLE_VALUE);
    EXPECT_GT(pipe.filled, 0u);
    if (pipe.reader == INVALID_HANDLE_VALUE || pipe.writer == INVALID_HANDLE_VALUE)
        return 0;

    const std::string_view line = "any line of output, with its end\r\n";
    std::string received;
    std::thread slowReader([&] { received = readAfter(pipe.reader, stall); });
    const HANDLE saved = GetStdHandle(which);
    SetStdHandle(which, pipe.writer);
    const Deadline deadline("the write to a full pipe");
    const double before = threadSeconds();
    write(line);
    const double taken = threadSeconds() - before;
    SetStdHandle(which, saved);
    CloseHandle(pipe.writer);
    slowReader.join();
    CloseHandle(pipe.reader);
    // Compared in parts, so that a failure does not show every filling byte.
    EXPECT_EQ(received.find_first_not_of('f'), pipe.filled);
    EXPECT_EQ(std::string_view(received).substr(std::min(pipe.filled, received.size())), line);
    return taken;
}

// A line given to standard output by the tool's write loop, every byte
// taken and none refused.
void writeOutput(std::string_view line)
{
    const WriteEnd end = finishWrite(Output::standardOutput, line,
                                     writeOnce(Output::standardOutput, line.data(), line.size()));
    EXPECT_EQ(end.errorNumber, 0u);
    EXPECT_EQ(end.written, line.size());
}

void writeOnStandardError(std::string_view line)
{
    writeStandardError(line);
}

TEST(PlatformWin32, FullNonBlockingPipeIsWaitedOut)
{
    expectFullPipeWaitedOut(STD_OUTPUT_HANDLE, writeOutput, 100);
    expectFullPipeWaitedOut(STD_ERROR_HANDLE, writeOnStandardError, 100);
}

// Calls `write` with a full non-blocking pipe in place of the standard
// handle `which`, whose reader leaves 100 ms later, while the write waits.
template <typename Write> void writeAsTheReaderLeaves(DWORD which, Write write)
{
    const FullPipe pipe = fullNonBlockingPipe();
    ASSERT_NE(pipe.writer, INVALID_HANDLE_VALUE);
    std::thread leaving([&pipe] {
        Sleep(100);
        CloseHandle(pipe.reader);
    });
    const HANDLE saved = GetStdHandle(which);
    SetStdHandle(which, pipe.writer);
    {
        const Deadline deadline("the write to a pipe whose reader left");
        write();
    }
    SetStdHandle(which, saved);
    leaving.join();
    CloseHandle(pipe.writer);
}

// A full non-blocking pipe whose reader leaves while the write waits for
// room: the write is refused as to any pipe without a reader (error 75 for
// standard output), and the report on standard error is dropped, at once.
TEST(PlatformWin32, ReaderThatLeavesDuringTheWaitRefusesTheWrite)
{
    const std::string_view line = "x\r\n";
    WriteEnd end{};
    writeAsTheReaderLeaves(STD_OUTPUT_HANDLE, [&] {
        end = finishWrite(Output::standardOutput, line,
                          writeOnce(Output::standardOutput, line.data(), line.size()));
    });
    EXPECT_EQ(end.written, 0u);
    EXPECT_EQ(end.errorNumber, 75u);
    writeAsTheReaderLeaves(STD_ERROR_HANDLE, [&] { writeStandardError(line); });
}

// A write of nothing to a full non-blocking pipe takes nothing at once: it
// does not wait for room it will not use.
TEST(PlatformWin32, EmptyWriteToAFullPipeReturnsAtOnce)
{
    const FullPipe pipe = fullNonBlockingPipe();
    ASSERT_NE(pipe.writer, INVALID_HANDLE_VALUE);
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, pipe.writer);
    const std::ptrdiff_t accepted = writeOnce(Output::standardOutput, "", 0);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(pipe.writer);
    CloseHandle(pipe.reader);
    EXPECT_EQ(accepted, 0);
}

// Windows has no call that waits for room in a pipe: the wait asks again
// after a millisecond's sleep, and takes little of the processor over a
// stall of a second (under Wine about 0.08 s; asked again at once, 0.26 s).
TEST(PlatformWin32, WaitForAFullPipeSleeps)
{
    const struct {
        const char* what;
        DWORD which;
        void (*write)(std::string_view);
    } kWaits[] = {{"standard output", STD_OUTPUT_HANDLE, writeOutput},
                  {"standard error", STD_ERROR_HANDLE, writeOnStandardError}};
    for (const auto& wait : kWaits) {
        const double seconds = expectFullPipeWaitedOut(wait.which, wait.write, 1000);
        std::printf("%s: %.3f s of processor time over a stall of 1 s\n", wait.what, seconds);
        EXPECT_LT(seconds, 0.15) << wait.what;
    }
}

TEST(PlatformWin32, StandardErrorTakesRawBytes)
{
    StandardHandle error(STD_ERROR_HANDLE);
    writeStandardError(kRawBytes);
    EXPECT_EQ(error.written(), kRawBytes);
}

TEST(PlatformWin32, StandardErrorWithoutHandleIsIgnored)
{
    StandardHandle error(STD_ERROR_HANDLE);
    error.replaceWith(nullptr);
    writeStandardError("x");
    error.replaceWith(INVALID_HANDLE_VALUE);
    writeStandardError("y");
    EXPECT_EQ(error.written(), "");  // the handle is asked for at each write
}

// A write that takes nothing of a full non-blocking pipe is no room yet, on
// either output: never a refusal, nor a write taken.
TEST(PlatformWin32, FullPipeTakingNothingIsNoRoomYet)
{
    for (const Output output : {Output::standardOutput, Output::standardError}) {
        const FullPipe pipe = fullNonBlockingPipe();
        ASSERT_NE(pipe.writer, INVALID_HANDLE_VALUE);
        const DWORD which = output == Output::standardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
        const HANDLE saved = GetStdHandle(which);
        SetStdHandle(which, pipe.writer);
        const std::ptrdiff_t answer = writeOnce(output, "x\r\n", 3);
        SetStdHandle(which, saved);
        CloseHandle(pipe.writer);
        CloseHandle(pipe.reader);
        EXPECT_EQ(answer, kFull) << (which == STD_OUTPUT_HANDLE ? "output" : "error");
    }
}

// Flips the mode of the pipe's writing end between blocking and
// non-blocking 200 times, as its reader may with SetNamedPipeHandleState,
// then reads everything until the writing end is closed.
std::string flipModeThenRead(const FullPipe& pipe)
{
    for (int flip = 0; flip < 200; ++flip) {
        DWORD mode = PIPE_READMODE_BYTE | (flip % 2 == 0 ? PIPE_WAIT : PIPE_NOWAIT);
        SetNamedPipeHandleState(pipe.writer, &mode, nullptr, nullptr);
        Sleep(flip % 3 == 0 ? 1 : 0);
    }
    return readAfter(pipe.reader, 0);
}

// The line as a reader receives it when `write` gives it to a full pipe put
// in place of the standard handle `which`, whose mode flips meanwhile: after
// the bytes that filled the pipe, whole and once.
void expectWrittenAsTheModeFlips(DWORD which, void (*write)(std::string_view))
{
    const FullPipe pipe = fullNonBlockingPipe();
    ASSERT_NE(pipe.writer, INVALID_HANDLE_VALUE);
    const std::string_view line = "any line of output, with its end\r\n";
    std::string received;
    std::thread reader([&pipe, &received] { received = flipModeThenRead(pipe); });
    const HANDLE saved = GetStdHandle(which);
    SetStdHandle(which, pipe.writer);
    {
        const Deadline deadline("the write to a pipe whose mode flips");
        write(line);
    }
    SetStdHandle(which, saved);
    CloseHandle(pipe.writer);
    reader.join();
    CloseHandle(pipe.reader);
    EXPECT_EQ(received.find_first_not_of('f'), pipe.filled);
    EXPECT_EQ(std::string_view(received).substr(std::min(pipe.filled, received.size())), line);
}

// A full pipe whose mode its reader flips between non-blocking and blocking
// while the tool waits for room: the line and the report each arrive whole
// and once; neither is refused nor dropped. The flips race the writes: a few
// rounds, so that a wrong answer to a flipped mode shows in nearly every run.
TEST(PlatformWin32, FullPipeWhoseModeFlipsIsWaitedOut)
{
    for (int round = 0; round < 4; ++round) {
        expectWrittenAsTheModeFlips(STD_OUTPUT_HANDLE, writeOutput);
        expectWrittenAsTheModeFlips(STD_ERROR_HANDLE, writeOnStandardError);
    }
}

}  // namespace
