// The POSIX platform's parts that do not depend on signals or select, so
// that a platform without them (WASI) shares them rather than copies them.
#include "runtime/platform_posix_shared.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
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

int descriptorOf(Output output)
{
    return output == Output::standardOutput ? STDOUT_FILENO : STDERR_FILENO;
}

std::ptrdiff_t answerForWriteError(int error)
{
    if (error == EINTR)
        return kInterrupted;
    // No room yet on a non-blocking output. POSIX lets EWOULDBLOCK be a
    // number of its own; where it is EAGAIN's, as on Linux, there is
    // nothing more to ask.
    if (error == EAGAIN)
        return kFull;
#if EWOULDBLOCK != EAGAIN
    if (error == EWOULDBLOCK)
        return kFull;
#endif
    return kRefused;
}

std::ptrdiff_t writeOnce(Output output, const char* bytes, std::size_t length)
{
    const ssize_t taken = write(descriptorOf(output), bytes, length);
    if (taken >= 0) [[likely]]
        return taken;
    return answerForWriteError(errno);
}

long lastWriteError()
{
    return errno;
}

bool pollForRoom(int descriptor)
{
    pollfd output{descriptor, POLLOUT, 0};
    int ready = 0;
    while ((ready = poll(&output, 1, -1)) < 0 && errno == EINTR) {}
    return ready >= 0;
}

namespace {

// Linux's errors for a drive without a medium and for one of the wrong
// kind; where the system has neither (WASI), a number no errno takes.
#ifdef ENOMEDIUM
constexpr long kNoMedium = ENOMEDIUM;
#else
constexpr long kNoMedium = -1;
#endif
#ifdef EMEDIUMTYPE
constexpr long kWrongMedium = EMEDIUMTYPE;
#else
constexpr long kWrongMedium = -2;
#endif

}  // namespace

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
    case kNoMedium:
    case EBUSY:
        return 71;  // device not ready
    case kWrongMedium:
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

// std::exit rather than _exit: nothing is buffered, so it adds no output,
// and it lets coverage builds write their counts.
void endProcess(int status)
{
    std::exit(status);
}
