"""Runs short of resources, and outputs that refuse in ways of their own: a
sweep of address-space limits, a full non-blocking output whose wait itself
fails, a datagram socket, a memfd sealed against writes and a filesystem
that fills up. Every run ends in one of the tool's own ways: its whole
output, or a run-time error report on the screen and status 2, with only
whole lines before the report's place on standard output (none at all when
memory runs short)."""

import fcntl
import os
import re
import resource
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from harness import (LARGEST_ARGUMENT, RUNNER, STRACE, TARGET, TIMEOUT, WINDOWS, TestCase,
                     arguments_near_the_limit, assert_same_items, check_outcome, check_run,
                     check_table, command, for_platform, lines, listing, main, non_blocking_pipe,
                     only_on, read_to_the_end, report, run, run_in_parallel, shown_command,
                     started, traced, wait_with_usage)

PRLIMIT = shutil.which("prlimit")


def built_with(executable, runtime):
    """Whether the executable carries the runtime whose entry points begin
    with `runtime`: named in every such build, linked in statically or
    called in a shared library, and still named when the symbol table is
    stripped; reading the bytes needs no binutils."""
    try:
        with open(executable, "rb") as built:
            return runtime in built.read()
    except OSError:
        return False


# Address-space limits from the smallest at which `korvelix 0` runs up to
# this, in steps of 64 KiB. The argument list near the system's limit is
# some 2 MiB on its own; joining it before judging its length needs 6 MiB
# more.
STEP = 64 << 10
HIGHEST_LIMIT = 8 << 20

LONGEST_NAME = b"n" * 32712  # "; Creating 1000 filters for interface " + name: 32,750 bytes
# A run that is short of memory reports where the memory was needed: the
# command text, the comment line or the statement line.
SHORT_OF_MEMORY = [(b"", report(7, place), 2) for place in (100, 1252, 1332)]
TOO_LONG = [(b"", report(15, 100), 2)]

# The tool's first act is to ignore Ctrl-C: the run has reached main.
FIRST_ACT = re.compile(r"^\d+ +rt_sigaction\(SIGINT, \{sa_handler=SIG_IGN", re.M)


def limited_run(limit, args):
    """The tool's run under an address-space limit, traced from outside the
    limit: (whether it reached main, stdout, stderr, status)."""
    with tempfile.NamedTemporaryFile("r") as trace:
        done = traced([PRLIMIT, f"--as={limit}", *command(args)],
                      ["-f", "-e", "trace=execve,rt_sigaction"], trace.name)
        log = trace.read()
    started = re.search(r'^\d+ +execve\("' + re.escape(TARGET) + r'", .*\) = 0$', log, re.M)
    reached = bool(started and FIRST_ACT.search(log, started.end()))
    return reached, done.stdout, done.stderr, done.returncode


@unittest.skipIf(WINDOWS, "Wine needs about 1.8 GB of address space to start; above that "
                          "nothing of the tool runs short")
@unittest.skipIf(RUNNER and not WINDOWS, f"the emulator ({' '.join(RUNNER)}) needs hundreds of "
                                         "MiB of address space of its own: the limit would bind "
                                         "it, not the tool")
@unittest.skipIf(built_with(TARGET, b"__asan_init"),
                 "AddressSanitizer reserves terabytes of shadow memory: the sanitizer build "
                 "dies at any address-space limit")
@unittest.skipIf(built_with(TARGET, b"__gcov_"),
                 "the coverage build writes its counts at exit with memory of its own: under a "
                 "limit that the tool lives with, libgcov dies")
@unittest.skipUnless(STRACE and PRLIMIT, "needs strace and prlimit")
class AddressSpaceLimits(TestCase):
    """No run that reaches main ends by the runtime's abort or a signal.

    Runs that die before main are not the tool's and are left out: the
    kernel kills a process whose execve ran out of memory (SIGSEGV, nothing
    written) or fails the execve (prlimit then ends with 126), and static
    glibc's start-up ends with 127 when it cannot allocate its thread-local
    storage. A run counts only if its trace shows the tool's first act."""

    def smallest_limit_that_runs(self):
        """The smallest limit of the sweep at which `korvelix 0` writes its
        comment line, judged against its run without a limit."""
        unlimited = run(["0"])
        check_outcome(self, f"{shown_command(['0'])} without a limit", unlimited,
                      (lines(b"; Creating 0 filters for interface LAN"), b"", 0))
        for limit in range(STEP, HIGHEST_LIMIT + 1, STEP):
            done = subprocess.run([PRLIMIT, f"--as={limit}", *command(["0"])],
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
            if (done.stdout, done.stderr, done.returncode) == unlimited:
                return limit
        return None

    def test_every_run_ends_in_a_defined_way(self):
        smallest = self.smallest_limit_that_runs()
        self.assertIsNotNone(smallest, f"korvelix 0 did not run at any limit up to {HIGHEST_LIMIT} "
                                       "bytes, though it runs without one")
        self.limits = list(range(smallest, HIGHEST_LIMIT + 1, STEP))
        self.assertGreater(len(self.limits), 8, f"korvelix 0 ran only from {smallest} bytes on, "
                                                f"above {HIGHEST_LIMIT - 8 * STEP}")

        def check(what, args, outcomes):
            def one(limit):
                reached, *outcome = limited_run(limit, args)
                if not reached or tuple(outcome) in outcomes:
                    return reached, None
                stdout, stderr, status = outcome
                ending = f"killed by {signal.Signals(-status).name}" if status < 0 else status
                return reached, (f"--as={limit}: {ending}, {len(stdout)} bytes on standard "
                                 f"output, {stderr[-80:]!r} on standard error")

            runs = run_in_parallel(one, self.limits)
            self.assertEqual([fault for _, fault in runs if fault][:5], [])
            # Runs that never reached main would prove nothing.
            self.assertTrue(runs[-1][0], f"never reached main at {self.limits[-1]} bytes")

        check_table(self, [
            ("longest name, 1000 statements", [LONGEST_NAME, b"1000"],
             [(listing(LONGEST_NAME.upper()), b"", 0)] + SHORT_OF_MEMORY),
            (f"one {LARGEST_ARGUMENT}-byte argument", [b"A" * LARGEST_ARGUMENT], TOO_LONG),
            # Over 32,750 bytes whatever the memory: the length is known
            # from the arguments before they are joined.
            ("command line near the system's limit", arguments_near_the_limit(LARGEST_ARGUMENT),
             TOO_LONG),
        ], check)


# The processors this process may run on.
PROCESSORS = sorted(os.sched_getaffinity(0))


def no_descriptors():
    resource.setrlimit(resource.RLIMIT_NOFILE, (0, 0))


def full_speed_run(args, limit_descriptors, processors):
    """The tool's run on `args` with a 4 KiB non-blocking pipe as standard
    output, read as fast as it comes by this process on the second of two
    `processors` while the tool runs on the first: (stdout, stderr, status,
    seconds from the start to the output's end, the tool's processor time).
    Apart, the reader seldom drains the pipe between two of the tool's
    writes: the 4 KiB a write leaves fill it, and the next write waits (on
    one processor the woken reader runs first, and no write ever waits)."""
    def start():
        os.sched_setaffinity(0, {processors[0]})
        if limit_descriptors:
            no_descriptors()

    reader, writer = non_blocking_pipe(4096)
    ours = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {processors[1]})
    try:
        deadline = time.monotonic() + TIMEOUT
        started = time.monotonic()
        with subprocess.Popen(command(args), stdin=subprocess.DEVNULL, stdout=writer,
                              stderr=subprocess.PIPE, preexec_fn=start) as process:
            os.close(writer)
            writer = None
            received = read_to_the_end(reader, deadline)
            seconds = time.monotonic() - started
            status, processor_time = wait_with_usage(process, deadline)
            return received, process.stderr.read(), status, seconds, processor_time
    finally:
        os.sched_setaffinity(0, ours)
        os.close(reader)
        if writer is not None:
            os.close(writer)


@only_on("linux", "Wine cannot start without descriptors of its own")
class StalledOutputs(TestCase):
    def setUp(self):
        super().setUp()
        _, stderr, _ = run(["0"], preexec_fn=no_descriptors)
        if b"error while loading shared libraries" in stderr:
            # A dynamically linked build, as the sanitizer build is.
            self.skipTest("the dynamic loader cannot open the libraries without descriptors: "
                          + stderr.decode(errors="replace").strip())

    def test_wait_that_fails_does_not_spin(self):
        # With RLIMIT_NOFILE 0 every poll fails with EINVAL. The reader reads
        # nothing for a second, then everything; meanwhile the tool must
        # wait for room without burning the processor.
        name = b"N" * 1000
        reader, writer = non_blocking_pipe()
        deadline = time.monotonic() + TIMEOUT
        with subprocess.Popen(command([name]), stdin=subprocess.DEVNULL, stdout=writer,
                              stderr=subprocess.PIPE, preexec_fn=no_descriptors) as process:
            os.close(writer)
            try:
                time.sleep(1)
                received = read_to_the_end(reader, deadline)
            finally:
                os.close(reader)
            status, processor_time = wait_with_usage(process, deadline)
            stderr = process.stderr.read()
        check_outcome(self, f"{shown_command([name])} under RLIMIT_NOFILE 0, output stalled",
                      (received, stderr, status), (listing(name), b"", 0))
        self.assertLess(processor_time, 0.1)

    @unittest.skipIf(RUNNER, f"the emulator ({' '.join(RUNNER)}) sets the pace, not the wait")
    @unittest.skipIf(len(PROCESSORS) < 2, "needs two processors: on one, the reader drains "
                                          "the pipe before the tool finds it full")
    def test_wait_that_fails_keeps_pace_with_the_reader(self):
        # Under RLIMIT_NOFILE 0 the wait for room must still wake as soon as
        # the reader has taken the pipe's bytes: 20 lines of 20 KB, some 100
        # waits, take at most about twice as long as without the limit, and
        # little of the processor. Each way's fastest of five runs counts.
        args = [b"N" * 20000, b"20"]
        expected = (listing(args[0].upper(), 20), b"", 0)

        def fastest(limit_descriptors):
            runs = []
            for _ in range(5):
                *outcome, seconds, processor_time = full_speed_run(args, limit_descriptors,
                                                                   PROCESSORS)
                what = f"{shown_command(args)}{' under RLIMIT_NOFILE 0' * limit_descriptors}"
                check_outcome(self, what, outcome, expected)
                if limit_descriptors:
                    self.assertLess(processor_time, 0.05, f"{what}: processor time")
                runs.append(seconds)
            return min(runs)

        unlimited = fastest(False)
        limited = fastest(True)
        self.assertLess(limited, 2 * unlimited + 0.005,
                        f"under RLIMIT_NOFILE 0 the run took {limited:.4f} s, without the limit "
                        f"{unlimited:.4f} s")


def datagrams_of(args, send_buffer):
    """Runs the tool with a datagram socket as its standard output: (the
    datagrams received, stderr, status)."""
    return started(lambda: datagrams_once(args, send_buffer), args)


def datagrams_once(args, send_buffer):
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_DGRAM)
    with ours, theirs:
        if send_buffer:
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, send_buffer)
        deadline = time.monotonic() + TIMEOUT
        with subprocess.Popen(command(args), stdin=subprocess.DEVNULL, stdout=theirs.fileno(),
                              stderr=subprocess.PIPE) as process:
            theirs.close()
            received = []
            # A datagram socket reads no end when its peer closes: read
            # until the tool has ended, then what is left.
            while True:
                if select.select([ours], [], [], 0.05)[0]:
                    received.append(ours.recv(1 << 17))
                elif process.poll() is not None:
                    break
                elif time.monotonic() > deadline:
                    process.kill()
                    raise AssertionError("the tool did not end in time")
            while select.select([ours], [], [], 0)[0]:
                received.append(ours.recv(1 << 17))
            return received, process.stderr.read(), process.wait()


def place_of_cut(expected, length):
    """The place a run must report when its output ends after `length`
    bytes of `expected` (a list): the comment line's or a statement's, its
    text's while a byte of the text is unwritten, its line end's after."""
    start = 0
    for number, line in enumerate(expected.splitlines(True)):
        if length < start + len(line):
            text, line_end = (1252, 1256) if number == 0 else (1332, 1336)
            return text if length < start + len(line) - 2 else line_end
        start += len(line)
    return None


class HostileOutputs(TestCase):
    def test_datagram_socket(self):
        # Each write is one datagram, so each datagram must be one line. At
        # the default send buffer the longest line, 32,750 bytes and its line
        # end, is taken; a send buffer of 4,096 bytes refuses it (EMSGSIZE),
        # which Wine hands on as a general failure of the device.
        def check(send_buffer, expected, stderr, status):
            received, *outcome = datagrams_of([LONGEST_NAME], send_buffer)
            self.assertEqual(outcome, [stderr, status])
            assert_same_items(self, received, expected, show=len)

        check_table(self, for_platform([
            (None, listing(LONGEST_NAME.upper()).splitlines(True), b"", 0, None),
            (4096, [], report(75, 1252), 2, "linux"),
            (4096, [], report(57, 1252), 2, "windows"),
        ]), check)

    def test_memfd_sealed_against_writes(self):
        # Every write is refused with EPERM (under Wine: access denied).
        memfd = os.memfd_create("korvelix-output", os.MFD_ALLOW_SEALING)
        try:
            fcntl.fcntl(memfd, fcntl.F_ADD_SEALS, fcntl.F_SEAL_WRITE)
            check_run(self, [], None, report(75, 1252), 2, stdout=memfd)
            self.assertEqual(os.fstat(memfd).st_size, 0)
        finally:
            os.close(memfd)

    def test_filesystem_that_fills_up(self):
        # A 64 KiB tmpfs, mounted in a mount namespace of the run's own. The
        # write that meets the end is taken in part, the next one refused:
        # the file holds a prefix of the list, and the report names the line
        # and the part of it (text or line end) that did not fit. On 4 KiB
        # pages the cut falls inside a text for names of 1000 bytes, and
        # exactly on a line's CR for names of 778.
        unshare = shutil.which("unshare")
        if not unshare:
            self.skipTest("needs unshare")
        mount = 'mount -t tmpfs -o size=64k korvelix "$0"'
        # The list is written into the tmpfs and shown from there: the mount
        # goes with the namespace when the run ends.
        run_there = mount + ' || exit 125\n"$@" >"$0/list"; status=$?; cat "$0/list"; exit $status'
        with tempfile.TemporaryDirectory() as mount_point:
            def in_namespace(script, *args):
                return subprocess.run([unshare, "-m", "sh", "-c", script, mount_point, *args],
                                      stdin=subprocess.DEVNULL, capture_output=True,
                                      timeout=TIMEOUT)

            probe = in_namespace(mount)
            if probe.returncode != 0:
                self.skipTest("cannot mount a tmpfs in a mount namespace of its own here: "
                              + probe.stderr.decode(errors="replace").strip())

            def check(length):
                name = b"N" * length
                expected = listing(name)
                done = in_namespace(run_there, *command([name]))
                stdout, stderr, status = done.stdout, done.stderr, done.returncode
                self.assertTrue(0 < len(stdout) < len(expected), len(stdout))
                self.assertEqual(stdout, expected[:len(stdout)])
                self.assertEqual((stderr, status), (report(61, place_of_cut(expected,
                                                                            len(stdout))), 2))

            check_table(self, [(1000,), (778,)], check)


if __name__ == "__main__":
    main()
