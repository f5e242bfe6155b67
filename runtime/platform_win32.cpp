// The platform on Windows: WriteFile on the standard output and standard
// error handles, a console control handler for break requests, and the
// command text taken from the process's own command line.
#include "runtime/platform_win32.h"
#include "runtime/platform.h"

#include <algorithm>
#include <cstdlib>

#include <windows.h>

std::wstring_view textAfterProgramName(std::wstring_view commandLine)
{
    std::wstring_view rest;
    if (commandLine.starts_with(L'"')) {
        const std::size_t closingQuote = commandLine.find(L'"', 1);
        if (closingQuote != std::wstring_view::npos)
            rest = commandLine.substr(closingQuote + 1);
    } else if (const std::size_t end = commandLine.find_first_of(L" \t");
               end != std::wstring_view::npos) {
        rest = commandLine.substr(end);
    }
    // The blank that a caller puts between the name and the arguments is
    // no more the command text's than the name is: on Linux the arguments
    // are joined without one before the first, and the same arguments must
    // make the same text, and meet the same limit, on both.
    if (rest.starts_with(L' '))
        rest.remove_prefix(1);
    return rest;
}

// Ctrl-C and Ctrl-Break must not stop a list half-written.
bool goesOnAt(unsigned long event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

std::optional<std::span<char>> utf8FromWide(std::wstring_view text, std::span<char> storage)
{
    // A command line holds at most 32,767 characters: its length, and that
    // of its UTF-8 form, fit an int.
    const int wideLength = static_cast<int>(text.size());
    if (wideLength == 0)
        return storage.first(0);
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (static_cast<std::size_t>(length) > storage.size())
        return std::nullopt;
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wideLength, storage.data(), length, nullptr,
                        nullptr);
    return storage.first(static_cast<std::size_t>(length));
}

// Windows hands a program its command line as one text; the C runtime's
// argv is its own split of that text, quotes removed, and is not used.
std::optional<std::span<char>> readCommandLine(int /*argc*/, char** /*argv*/,
                                               std::span<char> storage)
{
    return utf8FromWide(textAfterProgramName(GetCommandLineW()), storage);
}

namespace {

BOOL WINAPI answerBreakRequest(DWORD event)
{
    return static_cast<BOOL>(goesOnAt(event));
}

bool isMissing(const void* handle)
{
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

HANDLE handleOf(Output output)
{
    return GetStdHandle(output == Output::standardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

// Windows has no signals for a reader that went away or a file-size limit:
// such writes fail by themselves.
void ignoreBreakAndWriteSignals()
{
    SetConsoleCtrlHandler(answerBreakRequest, TRUE);
}

std::ptrdiff_t writeOnce(Output output, const char* bytes, std::size_t length)
{
    // WriteFile passes the bytes on as they are: no C runtime stream, and so
    // no text mode, lies between the tool and its output. The handle is
    // asked for at each write, as the system keeps it.
    const HANDLE handle = handleOf(output);
    if (isMissing(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kRefused;
    }
    const DWORD request = static_cast<DWORD>(std::min<std::size_t>(length, MAXDWORD));
    DWORD accepted = 0;
    if (WriteFile(handle, bytes, request, &accepted, nullptr) == FALSE)
        return kRefused;
    // A pipe in the non-blocking mode takes nothing while it has no room,
    // and its reader may change the mode at any time: a write that takes
    // nothing of some bytes is waited out, whatever the mode is by then.
    // Only what WriteFile reports as a failure is a refusal.
    if (accepted == 0 && request != 0)
        return kFull;
    return static_cast<std::ptrdiff_t>(accepted);
}

long lastWriteError()
{
    return static_cast<long>(GetLastError());
}

// Windows has no call that waits until a pipe has room: the write is made
// again after a millisecond, for as long as the pipe stays full.
void waitForRoom(Output /*output*/)
{
    Sleep(1);
}

unsigned errorNumberForSystemError(long systemError)
{
    switch (systemError) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return 7;
    case ERROR_OUT_OF_PAPER:
        return 27;
    case ERROR_INVALID_HANDLE:
    case ERROR_BAD_FORMAT:
    case ERROR_INVALID_ACCESS:
    case ERROR_INVALID_DATA:
    case ERROR_BAD_COMMAND:
    case ERROR_BAD_LENGTH:
        return 51;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
        return 53;
    case ERROR_GEN_FAILURE:
        return 57;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return 61;  // a full medium is reported, not lost
    case ERROR_TOO_MANY_OPEN_FILES:
        return 67;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
        return 68;
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return 70;
    case ERROR_NOT_READY:
        return 71;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
        return 72;
    case ERROR_NOT_SAME_DEVICE:
        return 74;
    case ERROR_PATH_NOT_FOUND:
        return 76;
    case ERROR_ARENA_TRASHED:
    case ERROR_INVALID_BLOCK:
    case ERROR_BAD_ENVIRONMENT:
        return 241;  // memory control structures damaged
    default:
        return 75;  // access denied, a reader gone away, and every kind not listed
    }
}

// std::exit rather than _exit: nothing is buffered, so it adds no output,
// and it lets coverage builds write their counts.
void endProcess(int status)
{
    std::exit(status);
}
