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

// A pipe in the non-blocking mode takes nothing while it is full. Nothing
// else that Windows writes to takes no byte of a write and calls it done:
// the other answers are there in case it ever does.
bool isNonBlockingPipe(HANDLE handle)
{
    DWORD state = 0;
    const auto stateOf = [&state](HANDLE pipe) {
        return GetNamedPipeHandleState(pipe, &state, nullptr, nullptr, nullptr, nullptr, 0);
    };
    return GetFileType(handle) == FILE_TYPE_PIPE &&  // unreachable: only a pipe takes none
           stateOf(handle) != FALSE &&               // unreachable: a pipe's mode is readable
           (state & PIPE_NOWAIT) != 0;               // unreachable: a blocking pipe waits itself
}

// One WriteFile to `handle`. Windows has no call that waits until a pipe
// has room: a full non-blocking one, which takes nothing, is asked again
// after a moment, for as long as it stays full. Its mode is asked once, so
// that a try costs one call beside the sleep.
bool writeWhenThereIsRoom(HANDLE handle, const char* bytes, DWORD request, DWORD& accepted)
{
    if (WriteFile(handle, bytes, request, &accepted, nullptr) == FALSE)
        return false;
    if (accepted > 0 || request == 0 ||
        !isNonBlockingPipe(handle))  // unreachable: only a full non-blocking pipe takes none
        return true;
    do {
        Sleep(1);
        if (WriteFile(handle, bytes, request, &accepted, nullptr) == FALSE)
            return false;
    } while (accepted == 0);
    return true;
}

}  // namespace

// Windows has no signals for a reader that went away or a file-size limit:
// such writes fail by themselves.
void ignoreBreakAndWriteSignals()
{
    SetConsoleCtrlHandler(answerBreakRequest, TRUE);
}

std::ptrdiff_t writeStandardOutput(const char* bytes, std::size_t length)
{
    // WriteFile passes the bytes on as they are: no C runtime stream, and so
    // no text mode, lies between the tool and its output.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (isMissing(output)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    const DWORD request = static_cast<DWORD>(std::min<std::size_t>(length, MAXDWORD));
    DWORD accepted = 0;
    if (writeWhenThereIsRoom(output, bytes, request, accepted))
        return static_cast<std::ptrdiff_t>(accepted);
    // A refusal that names no reason counts with the malformed requests;
    // Windows names one for every refusal.
    if (GetLastError() == ERROR_SUCCESS)  // unreachable: every refusal has its reason
        SetLastError(ERROR_BAD_COMMAND);  // unreachable: as above
    return -1;
}

long lastWriteError()
{
    return static_cast<long>(GetLastError());
}

// A write on Windows is never interrupted, and a full non-blocking pipe is
// waited out in the write itself: every refusal is final.
bool waitToWriteAgain(long /*systemError*/)
{
    return false;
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

void writeScreen(const char* bytes, std::size_t length)
{
    const HANDLE screen = GetStdHandle(STD_ERROR_HANDLE);
    if (isMissing(screen))
        return;
    while (length > 0) {
        DWORD accepted = 0;
        const DWORD request = static_cast<DWORD>(std::min<std::size_t>(length, MAXDWORD));
        if (!writeWhenThereIsRoom(screen, bytes, request, accepted))
            return;
        if (accepted == 0)  // unreachable: a screen that is no pipe takes some of a write
            return;         // unreachable: as above
        bytes += accepted;
        length -= accepted;
    }
}

// std::exit rather than _exit: nothing is buffered, so it adds no output,
// and it lets coverage builds write their counts.
void endProcess(int status)
{
    std::exit(status);
}
