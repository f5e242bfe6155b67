"""Runs short of resources, and outputs that refuse in ways of their own: a
sweep of address-space limits, a full non-blocking output whose wait itself
fails, a datagram socket, a memfd sealed against writes and a filesystem
that fills up. Every run ends in one of the tool's own ways: its whole
output, or a run-time error report on standard error and status 2, with only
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

from harness import (LARGEST_ARGUMENT, RUNNER, STALL, STALLED_PROCESSOR_TIME, STRACE, TARGET,
                     WINDOWS, Started, TestCase, arguments_near_the_limit, built_with,
                     check_outcome, check_run, check_table, command, differences,
                     dynamically_linked, failure, main, non_blocking_pipe, only_on, only_where,
                     run, run_in_parallel, shown_command, stalled_run, traced)
from oracle import (COMMAND_TEXT, COMMENT_PLACES, MOST_STATEMENTS, OUT_OF_MEMORY, RUNTIME_ERROR,
                    STATEMENT_PLACES, SUCCESS, TEXT_TOO_LONG, listing, longest_name, report)

PRLIMIT = shutil.which("prlimit")


# Address-space limits from the smallest at which `korvelix 0` runs up to
# this, in steps of 64 KiB. The argument list near the system's limit is
# some 2 MiB on its own; joining it before judging its length needs 6 MiB
# more.
STEP = 64 << 10
HIGHEST_LIMIT = 8 << 20

LONGEST_NAME = longest_name(MOST_STATEMENTS, b"n")
# A run that is short of memory reports where the memory was needed: the
# command text, the comment line or the statement line.
SHORT_OF_MEMORY = [(b"", report(OUT_OF_MEMORY, place), RUNTIME_ERROR)
                   for place in (COMMAND_TEXT, COMMENT_PLACES[0], STATEMENT_PLACES[0])]
TOO_LONG = [(b"", TEXT_TOO_LONG, RUNTIME_ERROR)]

# The tool's first act is to ignore Ctrl-C: the run has reached main.
FIRST_ACT = re.compile(r"^\d+ +rt_sigaction\(SIGINT, \{sa_handler=SIG_IGN", re.M)


def strace_string(text):
    """A text as strace -xx writes it: every byte as \\x and two hex digits,
    whatever the byte, so that no path's letters change how it is matched."""
    return "".join(f"\\x{byte:02x}" for byte in os.fsencode(text))


def limited_run(limit, args):
    """The tool's run under an address-space limit, traced from outside the
    limit: (whether it reached main, stdout, stderr, status)."""
    with tempfile.NamedTemporaryFile("r") as trace:
        outcome = traced([PRLIMIT, f"--as={limit}", *command(args)],
                         ["-f", "-xx", "-e", "trace=execve,rt_sigaction"], trace.name,
                         shown=f"{shown_command(args)} under prlimit --as={limit}")
        log = trace.read()
    started = re.search(r'^\d+ +execve\("' + re.escape(strace_string(TARGET)) + r'", .*\) = 0$',
                        log, re.M)
    reached = bool(started and FIRST_ACT.search(log, started.end()))
    return (reached, *outcome)


@only_on("linux", "Wine needs about 1.8 GB of address space to start; above that nothing of "
                  "the tool runs short")
@only_where(not RUNNER, "an emulator needs hundreds of MiB of address space of its own: the "
                        "limit would bind it, not the tool")
@only_where(not built_with(TARGET, b"__asan_init"),
            "AddressSanitizer reserves terabytes of shadow memory: the sanitizer build dies at "
            "any address-space limit")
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
                      (listing(count=0), b"", SUCCESS))
        for limit in range(STEP, HIGHEST_LIMIT + 1, STEP):
            with Started(argv=[PRLIMIT, f"--as={limit}", *command(["0"])],
                         shown=f"{shown_command(['0'])} under prlimit --as={limit}",
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE) as started:
                if (*started.communicate(), started.wait()) == unlimited:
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
                # An end of the tool's own that writes otherwise than expected
                # is told by how it differs; any other end by what it wrote.
                like = [expected for expected in outcomes if expected[1:] == (stderr, status)]
                if like:
                    return reached, f"--as={limit}: " + "; ".join(
                        part.split("\n", 1)[0].removesuffix(":")
                        for part in differences(tuple(outcome), like[0]))
                ending = f"killed by {signal.Signals(-status).name}" if status < 0 else status
                return reached, (f"--as={limit}: {ending}, {len(stdout)} bytes on standard "
                                 f"output, {stderr[-80:]!r} on standard error")

            runs = run_in_parallel(one, self.limits)
            faults = [fault for _, fault in runs if fault]
            if faults:
                raise failure(self, f"{len(faults)} of {len(runs)} limits end otherwise, the "
                              f"first at {faults[0]}", faults[0].split(": ", 1)[1])
            # Runs that never reached main would prove nothing.
            self.assertTrue(runs[-1][0], f"never reached main at {self.limits[-1]} bytes")

        check_table(self, [
            ("longest name, 1000 statements", [LONGEST_NAME, b"1000"],
             [(listing(LONGEST_NAME.upper()), b"", SUCCESS)] + SHORT_OF_MEMORY),
            (f"one {LARGEST_ARGUMENT}-byte argument", [b"A" * LARGEST_ARGUMENT], TOO_LONG),
            # Over the limit whatever the memory: the length is known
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
        begun = time.monotonic()
        with Started(args, stdout=writer, stderr=subprocess.PIPE, preexec_fn=start) as started:
            os.close(writer)
            writer = None
            received = started.read(reader)
            seconds = time.monotonic() - begun
            status, processor_time = started.wait_with_usage()
            return received, started.stderr(), status, seconds, processor_time
    finally:
        os.sched_setaffinity(0, ours)
        os.close(reader)
        if writer is not None:
            os.close(writer)


@only_on("linux", "Wine cannot start without descriptors of its own")
@only_where(not RUNNER, "an emulator's own loader cannot open its libraries without descriptors")
@only_where(not dynamically_linked(TARGET),
            "the dynamic loader cannot open the libraries of a dynamically linked build, as the "
            "sanitizer build is, without descriptors")
class StalledOutputs(TestCase):
    def test_wait_that_fails_does_not_spin(self):
        # With RLIMIT_NOFILE 0 every poll fails with EINVAL, and select
        # waits. The reader reads nothing for a while, then everything;
        # meanwhile the tool must wait for room without burning the
        # processor.
        name = b"N" * 1000
        outcome, processor_time, _ = stalled_run([name], "stdout", preexec_fn=no_descriptors)
        what = f"{shown_command([name])} under RLIMIT_NOFILE 0, output stalled for {STALL} s"
        check_outcome(self, what, outcome, (listing(name), b"", SUCCESS))
        self.assertLess(processor_time, STALLED_PROCESSOR_TIME, f"{what}: processor time")

    @only_where(not RUNNER, "an emulator sets the pace, not the wait")
    @unittest.skipIf(len(PROCESSORS) < 2, "needs two processors: on one, the reader drains "
                                          "the pipe before the tool finds it full")
    def test_wait_that_fails_keeps_pace_with_the_reader(self):
        # Under RLIMIT_NOFILE 0 the wait for room must still wake as soon as
        # the reader has taken the pipe's bytes: 20 lines of 20 KB, some 100
        # waits, take at most about twice as long as without the limit, and
        # little of the processor. Each way's fastest of five runs counts.
        args = [b"N" * 20000, b"20"]
        expected = (listing(args[0].upper(), 20), b"", SUCCESS)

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
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_DGRAM)
    with ours, theirs:
        if send_buffer:
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, send_buffer)
        with Started(args, stdout=theirs.fileno(), stderr=subprocess.PIPE) as started:
            theirs.close()
            received = []
            # A datagram socket reads no end when its peer closes: read
            # until the tool has ended, then what is left.
            while True:
                if select.select([ours], [], [], 0.05)[0]:
                    received.append(ours.recv(1 << 17))
                elif started.process.poll() is not None:
                    break
                elif not started.left():
                    raise started.expired("its end")
            while select.select([ours], [], [], 0)[0]:
                received.append(ours.recv(1 << 17))
            return received, started.stderr(), started.wait()


def place_of_cut(expected, length):
    """The place a run must report when its output ends after `length`
    bytes of `expected` (a list): the comment line's or a statement's, its
    text's while a byte of the text is unwritten, its line end's after."""
    start = 0
    for number, line in enumerate(expected.splitlines(True)):
        if length < start + len(line):
            text, line_end = COMMENT_PLACES if number == 0 else STATEMENT_PLACES
            return text if length < start + len(line) - 2 else line_end
        start += len(line)
    return None


class HostileOutputs(TestCase):
    def test_datagram_socket(self):
        # Each write is one datagram, so each datagram must be one line. At
        # the default send buffer the longest line, the longest comment line
        # and its line end, is taken; a send buffer of 4,096 bytes refuses it
        # (EMSGSIZE), which Wine passes on as a general failure of the device.
        def check(send_buffer, *expected):
            check_outcome(self, f"{shown_command([LONGEST_NAME])}, a datagram socket with a send "
                                f"buffer of {send_buffer or 'the default'}",
                          datagrams_of([LONGEST_NAME], send_buffer), expected)

        refused = report(57 if WINDOWS else 75, COMMENT_PLACES[0])
        check_table(self, [
            (None, listing(LONGEST_NAME.upper()).splitlines(True), b"", SUCCESS),
            (4096, [], refused, RUNTIME_ERROR),
        ], check)

    def test_memfd_sealed_against_writes(self):
        # Every write is refused with EPERM (under Wine: access denied).
        memfd = os.memfd_create("korvelix-output", os.MFD_ALLOW_SEALING)
        try:
            fcntl.fcntl(memfd, fcntl.F_ADD_SEALS, fcntl.F_SEAL_WRITE)
            check_run(self, [], None, report(75, COMMENT_PLACES[0]), RUNTIME_ERROR,
                      stdout=memfd)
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
            def in_namespace(script, what, *args):
                with Started(argv=[unshare, "-m", "sh", "-c", script, mount_point, *args],
                             shown=what, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as started:
                    return (*started.communicate(), started.wait())

            _, stderr, status = in_namespace(mount, "mounting a tmpfs")
            if status != 0:
                self.skipTest("cannot mount a tmpfs in a mount namespace of its own here: "
                              + stderr.decode(errors="replace").strip())

            def check(length):
                name = b"N" * length
                expected = listing(name)
                stdout, stderr, status = in_namespace(
                    run_there, f"{shown_command([name])} on a 64 KiB tmpfs", *command([name]))
                self.assertTrue(0 < len(stdout) < len(expected), len(stdout))
                self.assertEqual(stdout, expected[:len(stdout)])
                self.assertEqual((stderr, status), (report(61, place_of_cut(expected,
                                                                            len(stdout))),
                                                    RUNTIME_ERROR))

            check_table(self, [(1000,), (778,)], check)


if __name__ == "__main__":
    main()
