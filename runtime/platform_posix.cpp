// The platform on POSIX systems: write(2) on descriptors 1 and 2, signals
// ignored, and the command text joined from argv.
#include "runtime/platform.h"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <unistd.h>

std::string platformCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

void ignoreBreakRequests()
{
    // Ctrl-C and Ctrl-\ must not stop a list half-written. A reader that
    // went away and a file-size limit are to come back as EPIPE and EFBIG,
    // refused writes that are reported, not as signals that end the run.
    // std::signal fails only for a signal number that is invalid or cannot
    // be caught, which none of these is: its result tells nothing.
    for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ})
        static_cast<void>(std::signal(signal, SIG_IGN));
}

namespace {

// Whether a write refused with `error` is to be tried again: after an
// interruption at once, and on a full non-blocking output once it takes
// bytes again (errors of its own are left to the write that follows). Kept
// out of the way, so that a write the system takes costs only the call.
[[gnu::cold, gnu::noinline]] bool waitedOut(int error)
{
    if (error == EINTR)
        return true;
    if (error != EAGAIN && error != EWOULDBLOCK)
        return false;
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    while (poll(&output, 1, -1) < 0 && errno == EINTR) {}
    return true;
}

}  // namespace

WriteResult writeStandardOutput(const char* bytes, std::size_t length)
{
    ssize_t accepted = write(STDOUT_FILENO, bytes, length);
    while (accepted < 0 && waitedOut(errno))
        accepted = write(STDOUT_FILENO, bytes, length);
    if (accepted < 0)
        return {0, errno};
    return {static_cast<std::size_t>(accepted), 0};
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
    while (length > 0) {
        const ssize_t accepted = write(STDERR_FILENO, bytes, length);
        if (accepted < 0 && errno == EINTR)
            continue;
        if (accepted <= 0)
            return;
        bytes += accepted;
        length -= static_cast<std::size_t>(accepted);
    }
}
