// Runs a Windows program with one of its standard streams on a full
// non-blocking pipe whose mode its reader keeps flipping between
// non-blocking and blocking (SetNamedPipeHandleState, as a reader may do at
// any time), and hands on what the program wrote there. A write that takes
// nothing then meets a pipe that may be blocking by the time the writer
// looks at its mode: the black-box tests check that no line and no report
// is lost for it.
//
//   flip_pipe_win32.exe output|error PROGRAM [ARGUMENT...]
//
// The program's command line is PROGRAM in quotes and the arguments, one
// blank between each (arguments without blanks or quotes). Its other
// standard handles are the launcher's. What it wrote to the pipe, without
// what filled the pipe first, goes to the launcher's own standard output or
// error, the same stream it came from; the program's exit status is the
// launcher's. The launcher's own failures end with 125 and a message.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <string>

#include <windows.h>

#include <shellapi.h>

namespace {

constexpr int kLauncherFailed = 125;
// Small enough that the program meets the full pipe again and again.
constexpr DWORD kPipeCapacity = 4096;
// How much the reader takes at a time, about every millisecond, and how long
// it reads nothing at first: the program's start under Wine takes less.
constexpr DWORD kReadSize = 2048;
constexpr DWORD kFirstReadAfterMs = 700;
constexpr char kFill = 'f';
// Threads that flip the mode, all at once: more of them leave a busy Wine
// server more flips between a write and the tool's look at the mode.
constexpr std::size_t kFlippers = 3;

int fail(const char* what)
{
    static_cast<void>(
        std::fprintf(stderr, "flip_pipe_win32: %s (error %lu)\n", what, GetLastError()));
    return kLauncherFailed;
}

bool setMode(HANDLE pipe, DWORD waitMode)
{
    DWORD mode = PIPE_READMODE_BYTE | waitMode;
    return SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) != FALSE;
}

struct Flipper {
    HANDLE pipe;
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> flips{0};
};

// Flips the writing end's mode for as long as the program runs.
DWORD WINAPI flipModes(void* parameter)
{
    auto& flipper = *static_cast<Flipper*>(parameter);
    // Blocking first: the pipe is non-blocking when the program starts.
    while (!flipper.stop.load())
        if (setMode(flipper.pipe, flipper.flips.load() % 2 == 0 ? PIPE_WAIT : PIPE_NOWAIT))
            flipper.flips.fetch_add(1);
    return 0;
}

// Whatever the pipe holds, at most kReadSize bytes, without waiting for more.
bool readWhatIsThere(HANDLE pipe, std::string& received)
{
    DWORD available = 0;
    if (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) == FALSE)
        return false;
    if (available == 0)
        return true;
    char chunk[kReadSize];
    DWORD length = 0;
    if (ReadFile(pipe, chunk, std::min(available, kReadSize), &length, nullptr) == FALSE)
        return false;
    received.append(chunk, length);
    return true;
}

// The rest, once every writer has closed its end.
bool readToTheEnd(HANDLE pipe, std::string& received)
{
    char chunk[1 << 16];
    for (;;) {
        DWORD length = 0;
        if (ReadFile(pipe, chunk, sizeof chunk, &length, nullptr) == FALSE)
            return GetLastError() == ERROR_BROKEN_PIPE;
        if (length == 0)
            return true;
        received.append(chunk, length);
    }
}

bool writeAll(HANDLE handle, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        DWORD length = 0;
        if (WriteFile(handle, bytes.data() + written, static_cast<DWORD>(bytes.size() - written),
                      &length, nullptr) == FALSE ||
            length == 0)
            return false;
        written += length;
    }
    return true;
}

struct Pipe {
    HANDLE reader = INVALID_HANDLE_VALUE;
    HANDLE writer = INVALID_HANDLE_VALUE;
};

// A pipe of kPipeCapacity bytes whose writing end the program inherits,
// filled and non-blocking; `filled` is what it holds.
const char* makeFullPipe(Pipe& pipe, std::size_t& filled)
{
    const std::wstring name =
        L"\\\\.\\pipe\\korvelix-flip-" + std::to_wstring(GetCurrentProcessId());
    pipe.reader =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, 1,
                         kPipeCapacity, kPipeCapacity, 0, nullptr);
    if (pipe.reader == INVALID_HANDLE_VALUE)
        return "cannot make the pipe";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    pipe.writer =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
    if (pipe.writer == INVALID_HANDLE_VALUE)
        return "cannot open the pipe's writing end";
    if (ConnectNamedPipe(pipe.reader, nullptr) == FALSE && GetLastError() != ERROR_PIPE_CONNECTED)
        return "cannot connect the pipe";
    if (!setMode(pipe.writer, PIPE_NOWAIT))
        return "cannot make the pipe non-blocking";
    const std::string fill(64, kFill);
    filled = 0;
    for (;;) {
        DWORD length = 0;
        if (WriteFile(pipe.writer, fill.data(), static_cast<DWORD>(fill.size()), &length,
                      nullptr) == FALSE)
            return "cannot fill the pipe";
        if (length == 0)
            return nullptr;
        filled += length;
    }
}

// Reads the pipe slowly, flipping its mode all the while, until the
// program has ended; then the rest. Its exit status in `status`.
const char* readWhileFlipping(Pipe& pipe, HANDLE program, std::string& received, DWORD& status)
{
    Flipper flipper{pipe.writer};
    std::array<HANDLE, kFlippers> flipping{};
    for (HANDLE& thread : flipping) {
        thread = CreateThread(nullptr, 0, flipModes, &flipper, 0, nullptr);
        if (thread == nullptr)
            return "cannot start flipping the pipe's mode";
    }
    const ULONGLONG firstRead = GetTickCount64() + kFirstReadAfterMs;
    DWORD waited = WAIT_TIMEOUT;
    bool readable = true;
    while (readable && (waited = WaitForSingleObject(program, 1)) == WAIT_TIMEOUT)
        readable = GetTickCount64() < firstRead || readWhatIsThere(pipe.reader, received);
    flipper.stop.store(true);
    for (const HANDLE thread : flipping) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(pipe.writer);
    if (!readable)
        return "cannot read the pipe";
    if (waited != WAIT_OBJECT_0 || GetExitCodeProcess(program, &status) == FALSE)
        return "cannot wait for the program";
    if (flipper.flips.load() == 0)
        return "the pipe's mode never changed";
    if (!readToTheEnd(pipe.reader, received))
        return "cannot read the pipe to its end";
    return nullptr;
}

}  // namespace

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring stream = arguments != nullptr && count >= 3 ? arguments[1] : L"";
    if (stream != L"output" && stream != L"error")
        return fail("usage: flip_pipe_win32.exe output|error PROGRAM [ARGUMENT...]");
    const bool onOutput = stream == L"output";
    const std::wstring program = arguments[2];
    std::wstring commandLine = L"\"" + program + L"\"";
    for (int i = 3; i < count; ++i)
        commandLine += std::wstring(L" ") + arguments[i];
    LocalFree(arguments);

    Pipe pipe;
    std::size_t filled = 0;
    if (const char* failure = makeFullPipe(pipe, filled))
        return fail(failure);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = onOutput ? pipe.writer : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = onOutput ? GetStdHandle(STD_ERROR_HANDLE) : pipe.writer;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &started) == FALSE)
        return fail("cannot start the program");
    CloseHandle(started.hThread);

    std::string received;
    DWORD status = kLauncherFailed;
    if (const char* failure = readWhileFlipping(pipe, started.hProcess, received, status))
        return fail(failure);
    CloseHandle(started.hProcess);
    if (received.size() < filled || received.find_first_not_of(kFill) < filled)
        return fail("the pipe lost what filled it");
    if (!writeAll(GetStdHandle(onOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE),
                  received.substr(filled)))
        return fail("cannot hand on what the program wrote");
    return static_cast<int>(status);
}
