"""How the tool's output fails: closed, read-only and full outputs, pipes whose
reader goes away, hung-up terminals, file-size limits, non-blocking outputs,
break signals, and errors, short counts and interruptions injected at chosen
writes."""

import fcntl
import os
import pty
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import (HELP_SCREEN, NO_NUMBER, PLATFORM, TIMEOUT, TOO_MANY, TWO_NUMBERS, command,
                     listing, main, only_on, report, run)

class ClosedAndFullOutputs(unittest.TestCase):
    def test_closed_standard_output(self):
        # The first line of output is refused: error 51 at the comment line.
        done = subprocess.run(command([]), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=TIMEOUT,
                              preexec_fn=lambda: os.close(1))
        self.assertEqual((done.stderr, done.returncode), (report(51, 1252), 2))

    def test_read_only_standard_output(self):
        with tempfile.NamedTemporaryFile() as file, open(file.name, "rb") as read_only:
            _, stderr, status = run([], stdout=read_only)
            self.assertEqual((stderr, status), (report(51, 1252), 2))
            self.assertEqual(os.path.getsize(file.name), 0)

    def test_full_medium_is_reported_at_the_first_refused_line(self):
        # Every kind of output fails on its own first write, status 2 even
        # where the run would otherwise end with 0 or 1.
        for args, place in [([], 1252), (["?"], 360), (["1", "2", "3"], 813),
                            (["5", "6"], 953), (["wan", "lan"], 1076)]:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                _, stderr, status = run(args, stdout=full)
                self.assertEqual((stderr, status), (report(61, place), 2))

    def test_output_to_a_file_is_exactly_the_lines(self):
        for args, expected, status in [([], listing(), 0), (["?"], HELP_SCREEN, 0),
                                       (["1", "2", "3"], TOO_MANY, 1),
                                       (["5", "6"], TWO_NUMBERS, 1),
                                       (["wan", "lan"], NO_NUMBER, 1),
                                       (["40000"], b"", 2)]:
            with self.subTest(args=args), tempfile.TemporaryFile() as file:
                _, _, code = run(args, stdout=file)
                file.seek(0)
                self.assertEqual((file.read(), code), (expected, status))


class UnwritableReports(unittest.TestCase):
    """A report that cannot be shown is dropped; the status still tells."""

    def test_report_to_a_full_or_closed_screen(self):
        for args, stdout in [(["40000"], b""), (["1E5", "WAN"], b"")]:
            with self.subTest(args=args, screen="full"), open("/dev/full", "wb") as full:
                self.assertEqual(run(args, stderr=full), (stdout, None, 2))
            with self.subTest(args=args, screen="closed"):
                done = subprocess.run(command(args), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      timeout=TIMEOUT, preexec_fn=lambda: os.close(2))
                self.assertEqual((done.stdout, done.returncode), (stdout, 2))

    @only_on("linux", "Wine's server socket takes the closed descriptor 2")
    def test_output_and_screen_both_closed(self):
        def close_both():
            os.close(1)
            os.close(2)

        done = subprocess.run(command([]), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=TIMEOUT, preexec_fn=close_both)
        self.assertEqual(done.returncode, 2)


class Pipes(unittest.TestCase):
    def test_reader_gone_before_the_start(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            _, stderr, status = run([], stdout=writer)
        finally:
            os.close(writer)
        self.assertEqual((stderr, status), (report(75, 1252), 2))

    def test_reader_gone_in_the_middle(self):
        # Lines of 1 KiB, so that the list is far longer than a pipe holds.
        name = b"N" * 1000
        expected = listing(name)
        with subprocess.Popen(command([name]), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
            received = process.stdout.read(10000)
            process.stdout.close()
            stderr = process.stderr.read()
            process.wait(timeout=TIMEOUT)
        self.assertEqual(received, expected[:len(received)])
        self.assertIn(stderr, (report(75, 1332), report(75, 1336)))
        self.assertEqual(process.returncode, 2)

    def test_non_blocking_output_with_a_slow_reader(self):
        name = b"N" * 1000
        reader, writer = os.pipe()
        fcntl.fcntl(writer, fcntl.F_SETFL, fcntl.fcntl(writer, fcntl.F_GETFL) | os.O_NONBLOCK)
        with subprocess.Popen(command([name]), stdin=subprocess.DEVNULL, stdout=writer,
                              stderr=subprocess.PIPE) as process:
            os.close(writer)
            time.sleep(0.3)  # the tool meets a full pipe and has to wait
            received = b""
            with os.fdopen(reader, "rb") as output:
                while chunk := output.read(4096):
                    received += chunk
                    time.sleep(0.001)
            self.assertEqual(process.wait(timeout=TIMEOUT), 0)
            self.assertEqual(process.stderr.read(), b"")
        self.assertEqual(received, listing(name))


class TerminalsAndLimits(unittest.TestCase):
    @only_on("linux", "Wine reports a hung-up terminal as not ready, error 71")
    def test_hung_up_terminal(self):
        controller, terminal = pty.openpty()
        os.close(controller)
        try:
            _, stderr, status = run([], stdout=terminal)
        finally:
            os.close(terminal)
        self.assertEqual((stderr, status), (report(57, 1252), 2))

    @only_on("linux", "Wine has no file-size limit: SIGXFSZ ends it")
    def test_file_size_limit(self):
        # The comment line is 43 bytes and each statement 34: a limit that
        # falls inside a statement's text reports the text, one that falls
        # inside its line end reports the line end. The file keeps exactly
        # the bytes up to the limit.
        expected = listing()
        for limit, place in [(43 + 34 * 28 + 5, 1332), (43 + 34 * 28 + 33, 1336), (43, 1332),
                             (42, 1256)]:
            with self.subTest(limit=limit), tempfile.TemporaryFile() as file:
                def limit_file_size(limit=limit):
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                _, stderr, status = run([], stdout=file, preexec_fn=limit_file_size)
                file.seek(0)
                self.assertEqual(file.read(), expected[:limit])
                self.assertEqual((stderr, status), (report(61, place), 2))


# (signals sent during the list, only on platform)
BREAKS = [
    ((signal.SIGINT, signal.SIGINT), None),  # Ctrl-C: Windows' console control handler
    # Wine has no Ctrl-\: SIGQUIT ends the run there, with status 0.
    ((signal.SIGINT, signal.SIGQUIT, signal.SIGINT), "linux"),
]


class BreakSignals(unittest.TestCase):
    def test_ctrl_c_and_ctrl_backslash_do_not_stop_the_list(self):
        name = b"N" * 1000
        for signals, platform in BREAKS:
            if platform not in (None, PLATFORM):
                continue
            with self.subTest(signals=signals), subprocess.Popen(
                    command([name]), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE) as process:
                received = process.stdout.read(100)  # the tool runs, blocked on the full pipe
                for signal_number in signals:
                    process.send_signal(signal_number)
                    time.sleep(0.05)
                received += process.stdout.read()
                self.assertEqual(process.wait(timeout=TIMEOUT), 0)
                self.assertEqual(process.stderr.read(), b"")
                self.assertEqual(received, listing(name))


STRACE = shutil.which("strace")


@only_on("linux", "strace would meet Wine's own system calls")
@unittest.skipUnless(STRACE, "needs strace")
class InjectedWrites(unittest.TestCase):
    """Faults injected at chosen writes of the tool with strace."""

    def run_traced(self, args, strace_options, trace="/dev/null"):
        # LeakSanitizer stops the process with ptrace at its end, which it
        # cannot do under strace: a sanitizer build runs here without it.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        done = subprocess.run([STRACE, "-qq", "-o", trace, *strace_options, *command(args)],
                              env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT)
        return done.stdout, done.stderr, done.returncode

    def test_one_write_per_line(self):
        with tempfile.NamedTemporaryFile() as trace:
            for args, expected in [([], listing()), (["?"], HELP_SCREEN), (["5", "6"], TWO_NUMBERS)]:
                with self.subTest(args=args):
                    stdout, _, _ = self.run_traced(args, ["-e", "trace=write"], trace.name)
                    self.assertEqual(stdout, expected)
                    with open(trace.name) as traced:
                        sizes = [int(m) for m in re.findall(r"^write\(1, .*\)\s+= (\d+)$",
                                                            traced.read(), re.M)]
                    self.assertEqual(sizes, [len(line) for line in expected.splitlines(True)])

    def test_interruptions_and_busy_outputs_are_waited_out(self):
        for fault in ("error=EINTR", "error=EAGAIN"):
            with self.subTest(fault=fault):
                self.assertEqual(
                    self.run_traced([], ["-e", f"inject=write:{fault}:when=2+3"]),
                    (listing(), b"", 0))

    def test_refused_writes_by_reason(self):
        # The third write is the second statement line.
        expected = listing(b"LAN", 3).splitlines(True)
        for fault, number in [("EIO", 57), ("ENOSPC", 61), ("EDQUOT", 61), ("EFBIG", 61),
                              ("EBADF", 51), ("EPIPE", 75), ("EACCES", 75), ("EROFS", 70),
                              ("ENOMEM", 7), ("ENXIO", 68), ("EBUSY", 71), ("EXDEV", 74),
                              ("ENOENT", 53), ("EMFILE", 67), ("ESPIPE", 72), ("ENOTDIR", 76),
                              ("ENOSYS", 75)]:
            with self.subTest(fault=fault):
                self.assertEqual(
                    self.run_traced(["3"], ["-e", f"inject=write:error={fault}:when=3"]),
                    (b"".join(expected[:2]), report(number, 1332), 2))

    def test_interrupted_wait_for_a_full_output(self):
        # The output is full (EAGAIN), and the wait for it is interrupted.
        self.assertEqual(
            self.run_traced([], ["-e", "inject=write:error=EAGAIN:when=2",
                                 "-e", "inject=poll:error=EINTR:when=1"]),
            (listing(), b"", 0))

    def test_write_taken_in_part_hands_over_the_rest(self):
        # The system claims 5 bytes of the first statement without taking
        # them: the tool goes on from byte 5 and the five bytes are missing.
        comment, first, second = listing(b"LAN", 2).splitlines(True)
        self.assertEqual(self.run_traced(["2"], ["-e", "inject=write:retval=5:when=2"]),
                         (comment + first[5:] + second, b"", 0))

    def test_write_taking_nothing_counts_as_a_full_medium(self):
        comment = listing(b"LAN", 2).splitlines(True)[0]
        for when, stdout, place in [(1, b"", 1252), (2, comment, 1332)]:
            with self.subTest(when=when):
                self.assertEqual(
                    self.run_traced(["2"], ["-e", f"inject=write:retval=0:when={when}"]),
                    (stdout, report(61, place), 2))


if __name__ == "__main__":
    main()
