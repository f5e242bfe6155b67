// Starts a Windows program with exactly the command line the black-box tests
// give it. Wine, started from a Unix argument list, writes the command line
// itself: the program's full path first, then the arguments in its own
// quoting, so neither the name, the separators nor the length can be chosen.
//
//   launch_exact_win32.exe PROGRAM < COMMAND_LINE
//
// PROGRAM is the path of the .exe to start; standard input holds the whole
// command line in UTF-8, name included, to its end, without a line end of its
// own. The program inherits the standard handles, and its exit status is the
// launcher's; the launcher's own failures end with 125 and a message.
#include <cstdio>
#include <string>

#include <windows.h>

#include <shellapi.h>

namespace {

constexpr int kLauncherFailed = 125;

int fail(const char* what)
{
    static_cast<void>(
        std::fprintf(stderr, "launch_exact_win32: %s (error %lu)\n", what, GetLastError()));
    return kLauncherFailed;
}

// All of standard input, as it is.
bool readAll(std::string& bytes)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[1 << 16];
    for (;;) {
        DWORD length = 0;
        // A pipe whose writer has closed it ends with ERROR_BROKEN_PIPE, a
        // file with a read of nothing.
        if (ReadFile(input, chunk, sizeof chunk, &length, nullptr) == FALSE)
            return GetLastError() == ERROR_BROKEN_PIPE;
        if (length == 0)
            return true;
        bytes.append(chunk, length);
    }
}

// The UTF-8 bytes as UTF-16; nothing for bytes that are not UTF-8.
bool wideFromUtf8(const std::string& bytes, std::wstring& wide)
{
    if (bytes.empty())
        return true;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (length == 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), wide.data(), length) == length;
}

}  // namespace

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2)
        return fail("usage: launch_exact_win32.exe PROGRAM < COMMAND_LINE");
    const std::wstring program = arguments[1];
    LocalFree(arguments);

    std::string bytes;
    std::wstring commandLine;
    if (!readAll(bytes))
        return fail("cannot read the command line from standard input");
    if (!wideFromUtf8(bytes, commandLine))
        return fail("the command line is not UTF-8");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &started) == FALSE)
        return fail("cannot start the program");
    CloseHandle(started.hThread);
    DWORD status = kLauncherFailed;
    if (WaitForSingleObject(started.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        GetExitCodeProcess(started.hProcess, &status) == FALSE)
        return fail("cannot wait for the program");
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
