// The platform on POSIX systems: write(2) on descriptors 1 and 2, signals
// ignored, the command text joined from argv, and std::exit.
#include "runtime/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

std::optional<std::span<char>> readCommandLine(int argc, char** argv, std::span<char> storage)
{
    // The length first: a command line too long to hold is refused before
    // any of it is copied.
    std::size_t length = 0;
    for (int i = 1; i < argc; ++i) {
        length += std::strlen(argv[i]) + (i > 1 ? 1 : 0);
        if (length > storage.size())
            return std::nullopt;
    }
    char* end = storage.data();
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            *end++ = ' ';
        end = std::copy(argv[i], argv[i] + std::strlen(argv[i]), end);
    }
    return storage.first(length);
}

void ignoreBreakAndWriteSignals()
{
    // Ctrl-C and Ctrl-\ must not stop a list half-written. A reader that
    // went away and a file-size limit are to come back as EPIPE and EFBIG,
    // refused writes that are reported, not as signals that end the run.
    // std::signal fails only for a signal number that is invalid or cannot
    // be caught, which none of these is: its result tells nothing.
    for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ})
        static_cast<void>(std::signal(signal, SIG_IGN));
}

std::ptrdiff_t writeStandardOutput(const char* bytes, std::size_t length)
{
    return write(STDOUT_FILENO, bytes, length);
}

long lastWriteError()
{
    return errno;
}

namespace {

// A write refused because the output has no room yet, which it will have.
// POSIX lets EWOULDBLOCK be a number of its own; Linux's is EAGAIN's.
bool isFullOutput(long systemError)
{
    return systemError == EAGAIN ||
           systemError == EWOULDBLOCK;  // unreachable: EWOULDBLOCK is EAGAIN on Linux
}

// Until `descriptor`, a full non-blocking output, has room again, however
// long that takes. poll fails when RLIMIT_NOFILE is below its count of
// descriptors (0 allows none), while select still waits on a descriptor
// below FD_SETSIZE, as 1 and 2 are. Only where both fail does a
// millisecond's sleep between tries keep the wait from spinning. An error
// of the output's own is left to the write that follows.
void waitForRoom(int descriptor)
{
    pollfd output{descriptor, POLLOUT, 0};
    int ready = 0;
    while ((ready = poll(&output, 1, -1)) < 0 && errno == EINTR) {}
    if (ready >= 0)
        return;
    fd_set writable;
    do {
        FD_ZERO(&writable);
        FD_SET(descriptor, &writable);
    } while ((ready = select(descriptor + 1, nullptr, &writable, nullptr, nullptr)) < 0 &&
             errno == EINTR);
    if (ready < 0) {
        timespec millisecond{0, 1'000'000};
        static_cast<void>(nanosleep(&millisecond, nullptr));
    }
}

}  // namespace

bool waitToWriteAgain(long systemError)
{
    if (systemError == EINTR)
        return true;
    if (!isFullOutput(systemError))
        return false;
    waitForRoom(STDOUT_FILENO);
    return true;
}

unsigned errorNumberForSystemError(long systemError)
{
    switch (systemError) {
    case ENOMEM:
        return 7;  // not enough memory
    case EBADF:
    case EINVAL:
    case EFAULT:
        return 51;  // invalid handle or request
    case ENOENT:
        return 53;  // file not found
    case EIO:
        return 57;  // general failure of the device
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 61;  // disk full
    case EMFILE:
    case ENFILE:
        return 67;  // too many open files
    case ENXIO:
    case ENODEV:
        return 68;  // unknown device
    case EROFS:
    case ETXTBSY:
    case ENOLCK:
    case EDEADLK:
        return 70;  // write-protected, sharing or lock violation
    case ENOMEDIUM:
    case EBUSY:
        return 71;  // device not ready
    case EMEDIUMTYPE:
    case ESPIPE:
        return 72;  // unknown medium, seek error
    case EXDEV:
        return 74;  // not the same device
    case ENOTDIR:
        return 76;  // path not found
    default:
        return 75;  // access denied, and every kind not listed
    }
}

void writeScreen(const char* bytes, std::size_t length)
{
    // A full screen is waited for as a full output is; a screen that takes
    // nothing, or refuses, ends the report at once.
    while (length > 0) {
        const ssize_t accepted = write(STDERR_FILENO, bytes, length);
        if (accepted < 0 && errno == EINTR)
            continue;
        if (accepted < 0 && isFullOutput(errno)) {
            waitForRoom(STDERR_FILENO);
            continue;
        }
        if (accepted <= 0)
            return;
        bytes += accepted;
        length -= static_cast<std::size_t>(accepted);
    }
}

// std::exit rather than _exit: nothing is buffered, so it adds no output,
// and it lets coverage builds write their counts.
void endProcess(int status)
{
    std::exit(status);
}
