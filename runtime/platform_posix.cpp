// The platform on POSIX systems: what platform_posix_shared.cpp holds, with
// signals ignored and a wait for room that outlasts a failing poll.
#include "runtime/platform.h"
#include "runtime/platform_posix_shared.h"

#include <cerrno>
#include <csignal>

#include <sys/select.h>
#include <time.h>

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

// poll fails when RLIMIT_NOFILE is below its count of descriptors (0 allows
// none), while select still waits on a descriptor below FD_SETSIZE, as 1
// and 2 are. Only where both fail does a millisecond's sleep before the next
// write keep the wait from spinning.
void waitForRoom(Output output)
{
    const int descriptor = descriptorOf(output);
    if (pollForRoom(descriptor))
        return;
    fd_set writable;
    int ready = 0;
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
