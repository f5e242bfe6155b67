// The platform under WASI (the WebAssembly build): the POSIX calls that
// wasi-libc provides, without signals, which WASI has none of. The host
// (Node.js's node:wasi) hands the arguments, descriptors 1 and 2 and the
// exit status through.
#include "runtime/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <time.h>
#include <unistd.h>

std::optional<std::span<char>> readCommandLine(int argc, char** argv, std::span<char> storage)
{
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

// WASI delivers no signal to a module: a break is the host's to keep from
// ending the run (wasm/node/korvelix.js ignores it), and a refused write
// comes back as its errno.
void ignoreBreakAndWriteSignals() {}

std::ptrdiff_t writeStandardOutput(const char* bytes, std::size_t length)
{
    return write(STDOUT_FILENO, bytes, length);
}

long lastWriteError()
{
    return errno;
}

namespace {

bool isFullOutput(long systemError)
{
    return systemError == EAGAIN;
}

// wasi-libc makes poll a poll_oneoff, on which the host really waits until
// the descriptor has room. Where it fails, a millisecond's sleep keeps the
// retries from spinning.
void waitForRoom(int descriptor)
{
    pollfd output{descriptor, POLLOUT, 0};
    int ready = 0;
    while ((ready = poll(&output, 1, -1)) < 0 && errno == EINTR) {}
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
        return 7;
    case EBADF:
    case EINVAL:
    case EFAULT:
        return 51;
    case ENOENT:
        return 53;
    case EIO:
        return 57;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 61;
    case EMFILE:
    case ENFILE:
        return 67;
    case ENXIO:
    case ENODEV:
        return 68;
    case EROFS:
    case ETXTBSY:
    case ENOLCK:
    case EDEADLK:
        return 70;
    case EBUSY:
        return 71;
    case ESPIPE:
        return 72;
    case EXDEV:
        return 74;
    case ENOTDIR:
        return 76;
    default:
        return 75;
    }
}

void writeScreen(const char* bytes, std::size_t length)
{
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

void endProcess(int status)
{
    std::exit(status);
}
