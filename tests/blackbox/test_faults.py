"""How the tool's output fails: closed, read-only and full outputs, pipes whose
reader goes away, hung-up terminals, file-size limits, non-blocking outputs,
break signals, and errors, short counts and interruptions injected at chosen
writes."""

import fcntl
import os
import pty
import re
import resource
import signal
import subprocess
import tempfile
import time
import unittest

from harness import (HELP_SCREEN, NO_NUMBER, STRACE, TIMEOUT, TOO_MANY, TWO_NUMBERS, WINDOWS,
                     TestCase, assert_same_items, check_outcome, check_run, check_table, command,
                     fill, for_platform, listing, main, non_blocking_pipe, only_on,
                     read_to_the_end, report, run, run_in_parallel, run_traced, shown_command,
                     traced, wait_with_usage)


class ClosedAndFullOutputs(TestCase):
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
        def check(args, place):
            with open("/dev/full", "wb") as full:
                _, stderr, status = run(args, stdout=full)
            self.assertEqual((stderr, status), (report(61, place), 2))

        check_table(self, [([], 1252), (["?"], 360), (["1", "2", "3"], 813), (["5", "6"], 953),
                           (["wan", "lan"], 1076)], check)

    def test_output_to_a_file_is_exactly_the_lines(self):
        def check(args, expected, status):
            with tempfile.TemporaryFile() as file:
                _, _, code = run(args, stdout=file)
                file.seek(0)
                self.assertEqual((file.read(), code), (expected, status))

        check_table(self, [([], listing(), 0), (["?"], HELP_SCREEN, 0),
                           (["1", "2", "3"], TOO_MANY, 1), (["5", "6"], TWO_NUMBERS, 1),
                           (["wan", "lan"], NO_NUMBER, 1), (["40000"], b"", 2)], check)


class UnwritableReports(TestCase):
    """A report that cannot be shown is dropped; the status still tells."""

    def test_report_to_a_full_or_closed_screen(self):
        def check(args, stdout):
            with open("/dev/full", "wb") as full:
                check_run(self, args, stdout, None, 2, stderr=full)
            done = subprocess.run(command(args), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  timeout=TIMEOUT, preexec_fn=lambda: os.close(2))
            self.assertEqual((done.stdout, done.returncode), (stdout, 2), "closed screen")

        check_table(self, [(["40000"], b""), (["1E5", "WAN"], b"")], check)

    @only_on("linux", "Wine's server socket takes the closed descriptor 2")
    def test_output_and_screen_both_closed(self):
        def close_both():
            os.close(1)
            os.close(2)

        done = subprocess.run(command([]), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=TIMEOUT, preexec_fn=close_both)
        self.assertEqual(done.returncode, 2)


class FullScreens(TestCase):
    """A full screen is waited for as a full output is: the report comes
    whole once the screen has room, and the run holds until then."""

    def test_report_waits_for_a_full_screen(self):
        # The screen is a non-blocking pipe, full when the report is written
        # and drained 0.2 s later; standard output is quiet, or full too.
        def check(args, stdout, expected_stdout, expected_report):
            reader, writer = non_blocking_pipe()
            try:
                filler = fill(writer)
                deadline = time.monotonic() + TIMEOUT
                with subprocess.Popen(command(args), stdin=subprocess.DEVNULL, stdout=stdout,
                                      stderr=writer) as process:
                    os.close(writer)
                    writer = None
                    time.sleep(0.2)
                    held = process.poll() is None
                    received = read_to_the_end(reader, deadline)
                    status = process.wait(timeout=max(0, deadline - time.monotonic()))
                    written = process.stdout.read() if process.stdout else None
            finally:
                os.close(reader)
                if writer is not None:
                    os.close(writer)
            self.assertEqual(received[:len(filler)], filler)
            check_outcome(self, f"{shown_command(args)}, the screen full for 0.2 s",
                          (written, received[len(filler):], status),
                          (expected_stdout, expected_report, 2))
            if not held:
                self.fail("the run ended before the screen had room")

        with open("/dev/full", "wb") as full:
            check_table(self, [(["40000"], subprocess.PIPE, b"", report(6, 1170)),
                               ([], full, None, report(61, 1252))], check)


class Pipes(TestCase):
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
        # The reader starts late and then takes 4 KiB a millisecond: the tool
        # meets a full pipe again and again and must wait without spinning.
        # Lines of 1,000 bytes a pipe takes whole or not at all; lines of
        # 6,000 bytes through a pipe of 4 KiB are each taken in part, and the
        # write of the rest meets the full pipe.
        def check(length, count, capacity):
            args = [b"N" * length, b"%d" % count]
            reader, writer = non_blocking_pipe(capacity)
            deadline = time.monotonic() + TIMEOUT
            with subprocess.Popen(command(args), stdin=subprocess.DEVNULL, stdout=writer,
                                  stderr=subprocess.PIPE) as process:
                os.close(writer)
                try:
                    time.sleep(0.3)
                    received = read_to_the_end(reader, deadline, pause=0.001, chunk_size=4096)
                finally:
                    os.close(reader)
                status, processor_time = wait_with_usage(process, deadline)
                stderr = process.stderr.read()
            what = f"{shown_command(args)}, a slow reader on a pipe of {capacity or 'the default'}"
            check_outcome(self, what, (received, stderr, status),
                          (listing(args[0].upper(), count), b"", 0))
            # Wine's own start takes more than that.
            if not WINDOWS:
                self.assertLess(processor_time, 0.1, f"{what}: processor time")

        check_table(self, [(1000, 1000, None), (6000, 50, 4096)], check)


class TerminalsAndLimits(TestCase):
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
    def test_file_size_limit_on_every_line_boundary(self):
        # A limit at a line's start or inside its text reports the text's
        # place, one at its CR or LF the line end's (an empty line has only
        # that); the file keeps exactly the bytes up to the limit. A limit at
        # the output's end cuts nothing.
        rows = [(f"{shown_command(args)}, file size {limit}", args, limit, expected)
                for args, output, status, places, cut_lines in PLACED_OUTPUTS
                for limit, expected in cuts(output, status, places, cut_lines)]

        def limited(row):
            _, args, limit, _ = row
            with tempfile.TemporaryFile() as file:
                _, stderr, status = run(args, stdout=file, preexec_fn=lambda: resource.setrlimit(
                    resource.RLIMIT_FSIZE, (limit, limit)))
                file.seek(0)
                return file.read(), stderr, status

        outcomes = run_in_parallel(limited, rows)
        check_table(self, [(what, outcome, expected) for (what, _, _, expected), outcome
                           in zip(rows, outcomes)],
                    lambda what, outcome, expected: check_outcome(self, what, outcome, expected))


# Every kind of output: its command line, its bytes, its status when written
# whole, the places of each line's text and line end, and how many of its
# lines to cut (None: all). The list is cut in its comment line and its
# first 30 statements.
PLACED_OUTPUTS = [
    (["?"], HELP_SCREEN, 0, [(360 + 15 * k, 364 + 15 * k) for k in range(19)], None),
    (["1", "2", "3"], TOO_MANY, 1, [(813, 817)], None),
    (["5", "6"], TWO_NUMBERS, 1, [(953, 957), (968, 972)], None),
    (["wan", "lan"], NO_NUMBER, 1, [(1076, 1080), (1091, 1095)], None),
    ([], listing(), 0, [(1252, 1256)] + [(1332, 1336)] * 1000, 31),
]


def cuts(output, status, places, cut_lines):
    """(file-size limit, (file, stderr, status) expected) at each line's
    start, five bytes into its text, its CR and its LF, and at the end."""
    lines = output.splitlines(True)
    assert len(lines) == len(places), "a place for every line"
    start = 0
    for line, (text_place, line_end_place) in list(zip(lines, places))[:cut_lines]:
        line_end = start + len(line) - 2
        for limit in sorted({start, min(start + 5, line_end), line_end, line_end + 1}):
            place = text_place if limit < line_end else line_end_place
            yield limit, (output[:limit], report(61, place), 2)
        start += len(line)
    yield len(output), (output, b"", status)


# (signals sent during the list, only on platform)
BREAKS = [
    ((signal.SIGINT, signal.SIGINT), None),  # Ctrl-C: Windows' console control handler
    # Wine has no Ctrl-\: SIGQUIT ends the run there, with status 0.
    ((signal.SIGINT, signal.SIGQUIT, signal.SIGINT), "linux"),
]


class BreakSignals(TestCase):
    def test_ctrl_c_and_ctrl_backslash_do_not_stop_the_list(self):
        name = b"N" * 1000

        def check(signals):
            with subprocess.Popen(command([name]), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
                received = process.stdout.read(100)  # the tool runs, blocked on the full pipe
                for signal_number in signals:
                    process.send_signal(signal_number)
                    time.sleep(0.05)
                received += process.stdout.read()
                self.assertEqual(process.wait(timeout=TIMEOUT), 0)
                self.assertEqual(process.stderr.read(), b"")
                self.assertEqual(received, listing(name))

        check_table(self, for_platform(BREAKS), check)


@only_on("linux", "strace would meet Wine's own system calls")
@unittest.skipUnless(STRACE, "needs strace")
class InjectedWrites(TestCase):
    """Faults injected at chosen writes of the tool with strace."""

    def test_one_write_per_line(self):
        def check(args, expected):
            with tempfile.NamedTemporaryFile() as trace:
                stdout, _, _ = run_traced(args, ["-e", "trace=write"], trace.name)
                self.assertEqual(stdout, expected)
                taken = [(length, result) for fd, length, result in writes(trace.name) if fd == 1]
            assert_same_items(self, taken, [(len(line),) * 2 for line in expected.splitlines(True)])

        check_table(self, [([], listing()), (["?"], HELP_SCREEN), (["5", "6"], TWO_NUMBERS)],
                    check)

    def test_interruptions_and_busy_outputs_are_waited_out(self):
        # Single faults at every third write, and runs of faults on one line
        # (the comment line, then the first statement): each try is retried
        # until the line is taken.
        def check(inject):
            check_traced(self, [], [f"inject=write:{inject}"], listing(), b"", 0)

        check_table(self, [(f"error={fault}:when={when}",) for fault in ("EINTR", "EAGAIN")
                           for when in ("2+3", "1..3", "2..5")], check)

    def test_refused_writes_by_reason(self):
        # The third write is the second statement line.
        expected = listing(b"LAN", 3).splitlines(True)

        def check(fault, number):
            check_traced(self, ["3"], [f"inject=write:error={fault}:when=3"],
                         b"".join(expected[:2]), report(number, 1332), 2)

        check_table(self, [("EIO", 57), ("ENOSPC", 61), ("EDQUOT", 61), ("EFBIG", 61),
                           ("EBADF", 51), ("EPIPE", 75), ("EACCES", 75), ("EROFS", 70),
                           ("ENOMEM", 7), ("ENXIO", 68), ("EBUSY", 71), ("EXDEV", 74),
                           ("ENOENT", 53), ("EMFILE", 67), ("ESPIPE", 72), ("ENOTDIR", 76),
                           ("EINVAL", 51), ("ENFILE", 67), ("ENODEV", 68), ("ETXTBSY", 70),
                           ("ENOMEDIUM", 71), ("EMEDIUMTYPE", 72), ("EPERM", 75),
                           ("EOVERFLOW", 75), ("ENOSYS", 75)], check)

    def test_interrupted_wait_for_a_full_output(self):
        # The output is full (EAGAIN), and the wait for it is interrupted.
        check_traced(self, [], ["inject=write:error=EAGAIN:when=2", "inject=poll:error=EINTR:when=1"],
                     listing(), b"", 0)

    def test_write_taken_in_part_hands_over_the_rest(self):
        # The system claims 5 bytes of the first statement without taking
        # them: the tool goes on from byte 5 and the five bytes are missing.
        comment, first, second = listing(b"LAN", 2).splitlines(True)
        check_traced(self, ["2"], ["inject=write:retval=5:when=2"], comment + first[5:] + second,
                     b"", 0)

    def test_write_taking_nothing_counts_as_a_full_medium(self):
        comment = listing(b"LAN", 2).splitlines(True)[0]

        def check(when, stdout, place):
            check_traced(self, ["2"], [f"inject=write:retval=0:when={when}"], stdout,
                         report(61, place), 2)

        check_table(self, [(1, b"", 1252), (2, comment, 1332)], check)

    def test_interrupted_partly_taken_and_untaken_report(self):
        # The single word 40000 writes nothing to standard output, so the
        # report is the run's first write. Interrupted, it is written again
        # whole; taken in part (strace skips the call and claims 5 bytes),
        # the other 20 bytes follow in one further write; refused as busy,
        # it waits for room and is written again whole. A write that takes
        # nothing drops the report at once, whether the next would take it
        # or take nothing again (20 in a row: every one, as far as the tool
        # goes; the coverage build's own writes at the exit meet the rest):
        # one write, no second try, no loop. The status is 2 every time.
        whole = report(6, 1170)

        def check(inject, stderr, screen_writes):
            with tempfile.NamedTemporaryFile() as trace:
                options = ["-e", "trace=write", "-e", f"inject=write:{inject}"]
                started = time.monotonic()
                try:
                    done = traced(command(["40000"]), options, trace.name, timeout=5)
                except subprocess.TimeoutExpired:
                    self.fail(f"inject={inject}: the run had not ended after 5 s")
                seconds = time.monotonic() - started
                check_outcome(self, f"korvelix 40000, strace {' '.join(options)}",
                              (done.stdout, done.stderr, done.returncode), (b"", stderr, 2))
                self.assertEqual([(length, result) for fd, length, result in writes(trace.name)
                                  if fd == 2], screen_writes)
            self.assertLess(seconds, 2, f"inject={inject}: the run took {seconds:.2f} s")

        check_table(self, [
            ("error=EINTR:when=1", whole, [(25, -1), (25, 25)]),
            ("error=EINTR:when=1..3", whole, [(25, -1)] * 3 + [(25, 25)]),
            ("retval=5:when=1", whole[5:], [(25, 5), (20, 20)]),
            ("error=EAGAIN:when=1..2", whole, [(25, -1)] * 2 + [(25, 25)]),
            ("retval=0:when=1", b"", [(25, 0)]),
            ("retval=0:when=1..20", b"", [(25, 0)]),
        ], check)


def check_traced(test, args, expressions, *expected, trace="/dev/null"):
    """Runs the tool on `args` under strace with each of `expressions` (an
    -e each) and asserts that it gives `expected`, (stdout, stderr, status)."""
    strace_options = [option for expression in expressions for option in ("-e", expression)]
    check_outcome(test, f"{shown_command(args)}, strace {' '.join(strace_options)}",
                  run_traced(args, strace_options, trace), expected)


def writes(trace):
    """The writes in a strace log: (descriptor, bytes handed over, result)."""
    with open(trace) as log:
        return [(int(fd), int(length), int(result)) for fd, length, result in
                re.findall(r"^write\((\d+), .*, (\d+)\)\s+= (-?\d+)", log.read(), re.M)]


if __name__ == "__main__":
    main()
