"""How the tool's output fails on a real system: closed, read-only and full
outputs, pipes whose reader goes away, hung-up terminals, file-size limits,
non-blocking outputs and every wait for them, break signals, and errors,
short counts and interruptions injected with strace into chosen system
calls. Every answer a write can get, and the place each line's refused
write reports, are the unit tests' (runtime/console_output_test.cpp and
beside the generator), on the test double."""

import os
import pty
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import (RUNNER, STALL, STALLED_PROCESSOR_TIME, STRACE, TARGET, WASM, WINDOWS,
                     Started, TestCase, check_outcome, check_run, check_table, command,
                     differences, failing_waits, failure, fill, main, non_blocking_pipe, only_on,
                     only_where, run, run_traced, shown_command, stalled_run, traced,
                     windows_path)
from oracle import (ALONE_TOO_BIG, COMMAND_LINE_ERROR, COMMENT_PLACES, DEFAULT_COUNT,
                    HELP_SCREEN, HELP_SCREEN_PLACES, NO_NUMBER, NO_NUMBER_PLACES, RUNTIME_ERROR,
                    STATEMENT_PLACES, SUCCESS, TOO_MANY, TOO_MANY_PLACES, TWO_NUMBERS,
                    TWO_NUMBERS_PLACES, listing, report)

# Runs a Windows program on a full pipe whose mode it keeps flipping
# (tests/blackbox/flip_pipe_win32.cpp).
FLIP_PIPE = os.environ.get("KORVELIX_FLIP_PIPE")


class ClosedAndFullOutputs(TestCase):
    @only_on("linux windows", "Node opens /dev/null in place of a closed standard output")
    def test_closed_standard_output(self):
        # The first line of output is refused: error 51 at the comment line.
        check_run(self, [], None, report(51, COMMENT_PLACES[0]), RUNTIME_ERROR,
                  stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(1))

    def test_read_only_standard_output(self):
        with tempfile.NamedTemporaryFile() as file, open(file.name, "rb") as read_only:
            check_run(self, [], None, report(51, COMMENT_PLACES[0]), RUNTIME_ERROR,
                      stdout=read_only)
            self.assertEqual(os.path.getsize(file.name), 0)

    def test_full_medium_is_reported_at_the_first_refused_line(self):
        # Every kind of output fails on its own first write, status 2 even
        # where the run would otherwise end with 0 or 1.
        def check(args, place):
            with open("/dev/full", "wb") as full:
                check_run(self, args, None, report(61, place), RUNTIME_ERROR, stdout=full)

        check_table(self, [([], COMMENT_PLACES[0]), (["?"], HELP_SCREEN_PLACES[0][0]),
                           (["1", "2", "3"], TOO_MANY_PLACES[0][0]),
                           (["5", "6"], TWO_NUMBERS_PLACES[0][0]),
                           (["wan", "lan"], NO_NUMBER_PLACES[0][0])], check)

    def test_output_to_a_file_is_exactly_the_lines(self):
        def check(args, expected, status):
            with tempfile.TemporaryFile() as file:
                _, _, code = run(args, stdout=file)
                file.seek(0)
                self.assertEqual((file.read(), code), (expected, status))

        check_table(self, [([], listing(), SUCCESS), (["?"], HELP_SCREEN, SUCCESS),
                           (["1", "2", "3"], TOO_MANY, COMMAND_LINE_ERROR),
                           (["5", "6"], TWO_NUMBERS, COMMAND_LINE_ERROR),
                           (["wan", "lan"], NO_NUMBER, COMMAND_LINE_ERROR),
                           (["40000"], b"", RUNTIME_ERROR)], check)


class UnwritableReports(TestCase):
    """A report that cannot be shown is dropped; the status still tells."""

    def test_report_to_a_full_or_closed_standard_error(self):
        def check(args, stdout):
            with open("/dev/full", "wb") as full:
                check_run(self, args, stdout, None, RUNTIME_ERROR, stderr=full)
            check_run(self, args, stdout, None, RUNTIME_ERROR, stderr=subprocess.DEVNULL,
                      preexec_fn=lambda: os.close(2))

        check_table(self, [(["40000"], b""), (["1E5", "WAN"], b"")], check)

    @only_on("linux", "Wine's server socket takes the closed descriptor 2, and Node opens /dev/null "
                      "in place of closed ones")
    def test_standard_output_and_error_both_closed(self):
        def close_both():
            os.close(1)
            os.close(2)

        check_run(self, [], None, None, RUNTIME_ERROR, stdout=subprocess.DEVNULL,
                  stderr=subprocess.DEVNULL, preexec_fn=close_both)


def full_pipe():
    """A pipe that nobody reads, full: (reader, writer)."""
    reader, writer = non_blocking_pipe()
    fill(writer)
    return reader, writer


def check_wait(test, what, args, stalled, stdout, preexec_fn, expected):
    """The run of the tool on `args` whose `stalled` stream has no room for
    STALL seconds (stalled_run) gives `expected`, and sleeps meanwhile."""
    outcome, processor_time, held = stalled_run(args, stalled, stdout, preexec_fn)
    what = f"{shown_command(args)}, {what}"
    check_outcome(test, what, outcome, expected)
    test.assertTrue(held, f"{what}: the run ended before its {stalled} had room")
    # Wine's own start takes more than that, and an emulator sets its own
    # pace.
    if not (WINDOWS or RUNNER):
        sys.stderr.write(f"{what}: {processor_time:.3f} s of processor time over {STALL} s\n")
        test.assertLess(processor_time, STALLED_PROCESSOR_TIME,
                        f"{what}: processor time over a stall of {STALL} s")
    elif WASM:
        # Node's own start takes about 0.1 s, stalled or not: the wait may
        # add no more than a native one takes.
        test.assertLess(processor_time, node_start_time() + STALLED_PROCESSOR_TIME,
                        f"{what}: processor time over a stall of {STALL} s, beyond Node's start")


def node_start_time(cache=[]):
    """The most processor time of three runs that write one line to
    /dev/null and wait for nothing: what Node's start costs a run."""
    if not cache:
        times = []
        for _ in range(3):
            with Started(["1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as started:
                times.append(started.wait_with_usage()[1])
        cache.append(max(times))
    return cache[0]


class Waits(TestCase):
    """Every wait of the tool, over a stall of known length: the run waits
    it out, then writes all it has to, and sleeps meanwhile. A full standard
    error is waited for as a full output is: the report comes whole once
    it has room."""

    def test_full_output_and_full_standard_error(self):
        name = b"N" * 1000
        unread, never_read = full_pipe()
        self.addCleanup(os.close, unread)
        self.addCleanup(os.close, never_read)
        with open("/dev/full", "wb") as full:
            check_table(self, [
                ("its output full", [name], "stdout", None, None, (listing(name), b"", SUCCESS)),
                ("standard error full, the output quiet", ["40000"], "stderr", subprocess.PIPE, None,
                 (b"", report(6, 1170), RUNTIME_ERROR)),
                # The report's wait watches standard error, not the output.
                ("standard error full, the output full and never read", ["40000"], "stderr",
                 never_read, None, (None, report(6, 1170), RUNTIME_ERROR)),
                ("standard error full after a refused list", [], "stderr", full, None,
                 (None, report(61, 1252), RUNTIME_ERROR)),
            ], lambda *row: check_wait(self, *row), side_by_side=True)

    @only_where(not RUNNER, "the filter would fail the emulator's own waits")
    @only_on("linux", "a seccomp filter fails the system calls of Linux")
    def test_waits_where_the_system_fails_them(self):
        # poll fails where RLIMIT_NOFILE is below the descriptors it watches
        # (test_limits.py), and select then waits; where both fail, the tool
        # sleeps a millisecond between its tries.
        name = b"N" * 1000
        check_table(self, [
            ("poll failing", [name], "stdout", None, failing_waits("poll"),
             (listing(name), b"", SUCCESS)),
            ("poll and select failing", [name], "stdout", None, failing_waits("poll", "select"),
             (listing(name), b"", SUCCESS)),
            ("standard error full, poll and select failing", ["40000"], "stderr", subprocess.PIPE,
             failing_waits("poll", "select"), (b"", report(6, 1170), RUNTIME_ERROR)),
        ], lambda *row: check_wait(self, *row), side_by_side=True)


    @only_on("windows", "only a Windows pipe has a mode its reader can change")
    @unittest.skipUnless(FLIP_PIPE, "needs the flipping launcher (KORVELIX_FLIP_PIPE)")
    def test_a_full_pipe_whose_mode_flips(self):
        # The pipe is full and non-blocking when the tool starts; its reader
        # then takes 2 KiB about every millisecond and flips the mode between
        # non-blocking and blocking all the while, so that a write which
        # took nothing may meet a blocking pipe by the time the tool looks.
        # Taking nothing still means no room yet: the list comes whole, the
        # report is not dropped. Lines of 1 KiB meet the full pipe at nearly
        # every line; the report is a single write and meets it once, so it
        # is run many times.
        name = b"N" * 1000

        def check(what, stream, args, expected, runs):
            argv = [*RUNNER, FLIP_PIPE, stream, windows_path(TARGET), *map(os.fsdecode, args)]

            def one_run(_):
                with Started(args, argv=argv, shown=f"{shown_command(args)}, {what}",
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE) as started:
                    stdout, stderr = started.communicate()
                    return differences((stdout, stderr, started.wait()), expected)

            # Four side by side: Wine's one server serves every flip of every
            # run, and with many runs at once each run's writes see fewer.
            with ThreadPoolExecutor(4) as pool:
                failed = [differing for differing in pool.map(one_run, range(runs)) if differing]
            if failed:
                account = f"{shown_command(args)}, {what}: {len(failed)} of {runs} runs differ"
                summary = "; ".join(part.split("\n", 1)[0].removesuffix(":") for part in failed[0])
                raise failure(self, "\n  ".join([account + ", the first:", *failed[0]]),
                              f"{account}, the first: {summary}")

        check_table(self, [
            ("the list on the flipping pipe", "output", [name], (listing(name), b"", SUCCESS), 4),
            ("the report on the flipping pipe", "error", ["40000"],
             (b"", ALONE_TOO_BIG, RUNTIME_ERROR), 40),
        ], check)


def check_with_the_far_end_gone(test, opened, *expected):
    """The run of the tool whose standard output is the first of the two
    descriptors that `opened` gives, the second closed before it starts,
    gives `expected`, (stderr, status)."""
    ours, far = opened()
    os.close(far)
    try:
        check_run(test, [], None, *expected, stdout=ours)
    finally:
        os.close(ours)


class Pipes(TestCase):
    def test_reader_gone_before_the_start(self):
        check_with_the_far_end_gone(self, lambda: os.pipe()[::-1], report(75, COMMENT_PLACES[0]),
                                    RUNTIME_ERROR)

    def test_reader_gone_in_the_middle(self):
        # Lines of 1 KiB, so that the list is far longer than a pipe holds.
        name = b"N" * 1000
        expected = listing(name)
        with Started([name], stdout=subprocess.PIPE, stderr=subprocess.PIPE) as started:
            received = started.read(started.process.stdout.fileno(), 10000)
            started.process.stdout.close()
            status = started.wait()
            stderr = started.stderr()
        self.assertEqual(received, expected[:len(received)])
        self.assertIn(stderr, [report(75, place) for place in STATEMENT_PLACES])
        self.assertEqual(status, RUNTIME_ERROR)

    def test_non_blocking_output_with_a_slow_reader(self):
        # The reader starts late and then takes 4 KiB a millisecond: the tool
        # meets a full pipe again and again and must wait without spinning.
        # Lines of 1,000 bytes a pipe takes whole or not at all; lines of
        # 6,000 bytes through a pipe of 4 KiB are each taken in part, and the
        # write of the rest meets the full pipe.
        def check(length, count, capacity):
            args = [b"N" * length, b"%d" % count]
            reader, writer = non_blocking_pipe(capacity)
            try:
                with Started(args, stdout=writer, stderr=subprocess.PIPE) as started:
                    os.close(writer)
                    writer = None
                    time.sleep(0.3)
                    received = started.read(reader, pause=0.001, chunk_size=4096)
                    status, processor_time = started.wait_with_usage()
                    stderr = started.stderr()
            finally:
                os.close(reader)
                if writer is not None:
                    os.close(writer)
            what = f"{shown_command(args)}, a slow reader on a pipe of {capacity or 'the default'}"
            check_outcome(self, what, (received, stderr, status),
                          (listing(args[0].upper(), count), b"", SUCCESS))
            # Wine's own start takes more than that; Node's is added to it.
            if WASM:
                self.assertLess(processor_time, node_start_time() + 0.1,
                                f"{what}: processor time beyond Node's start")
            elif not WINDOWS:
                self.assertLess(processor_time, 0.1, f"{what}: processor time")

        check_table(self, [(1000, 1000, None), (6000, 50, 4096)], check)


class TerminalsAndLimits(TestCase):
    @only_on("linux wasm", "Wine reports a hung-up terminal as not ready, error 71")
    def test_hung_up_terminal(self):
        check_with_the_far_end_gone(self, lambda: pty.openpty()[::-1],
                                    report(57, COMMENT_PLACES[0]), RUNTIME_ERROR)

    @only_on("linux wasm", "Wine has no file-size limit: SIGXFSZ ends it")
    def test_file_size_limit_on_every_line_boundary(self):
        # A limit at a line's start or inside its text reports the text's
        # place, one at its CR or LF the line end's (an empty line has only
        # that); the file keeps exactly the bytes up to the limit. A limit at
        # the output's end cuts nothing.
        rows = [(f"{shown_command(args)}, file size {limit}", args, limit, expected)
                for args, output, status, places, cut_lines in PLACED_OUTPUTS
                for limit, expected in cuts(output, status, places, cut_lines)]

        def check(what, args, limit, expected):
            with tempfile.TemporaryFile() as file:
                _, stderr, status = run(args, stdout=file, preexec_fn=lambda: resource.setrlimit(
                    resource.RLIMIT_FSIZE, (limit, limit)))
                file.seek(0)
                check_outcome(self, what, (file.read(), stderr, status), expected)

        check_table(self, rows, check, side_by_side=True)


# Every kind of output: its command line, its bytes, its status when written
# whole, the places of each line's text and line end, and how many of its
# lines to cut (None: all). The list is cut in its comment line and its
# first 30 statements.
PLACED_OUTPUTS = [
    (["?"], HELP_SCREEN, SUCCESS, HELP_SCREEN_PLACES, None),
    (["1", "2", "3"], TOO_MANY, COMMAND_LINE_ERROR, TOO_MANY_PLACES, None),
    (["5", "6"], TWO_NUMBERS, COMMAND_LINE_ERROR, TWO_NUMBERS_PLACES, None),
    (["wan", "lan"], NO_NUMBER, COMMAND_LINE_ERROR, NO_NUMBER_PLACES, None),
    ([], listing(), SUCCESS, [COMMENT_PLACES] + [STATEMENT_PLACES] * DEFAULT_COUNT, 31),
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
            yield limit, (output[:limit], report(61, place), RUNTIME_ERROR)
        start += len(line)
    yield len(output), (output, b"", status)


class BreakSignals(TestCase):
    def check_breaks(self, signals):
        """Sent while the tool is blocked on a full pipe, the signals change
        nothing: the list is written whole, and the run ends with status 0."""
        name = b"N" * 1000
        with Started([name], stdout=subprocess.PIPE, stderr=subprocess.PIPE) as started:
            stdout = started.process.stdout.fileno()
            received = started.read(stdout, 100)
            for signal_number in signals:
                started.process.send_signal(signal_number)
                time.sleep(0.05)
            received += started.read(stdout)
            check_outcome(self, f"{shown_command([name])}, sent {signals}",
                          (received, started.stderr(), started.wait()),
                          (listing(name), b"", SUCCESS))

    def test_ctrl_c_does_not_stop_the_list(self):
        # On Windows through the console control handler.
        self.check_breaks([signal.SIGINT, signal.SIGINT])

    @only_on("linux wasm", "Wine has no Ctrl-\\: SIGQUIT ends the run there, with status 0")
    def test_ctrl_backslash_does_not_stop_the_list(self):
        self.check_breaks([signal.SIGINT, signal.SIGQUIT, signal.SIGINT])


@only_on("linux", "strace would meet Wine's or Node's own system calls")
@unittest.skipUnless(STRACE, "needs strace")
class InjectedWrites(TestCase):
    """Faults injected at chosen writes of the tool with strace."""

    def test_one_write_per_line(self):
        def check(args, expected):
            with tempfile.NamedTemporaryFile() as trace:
                stdout, _, _ = run_traced(args, ["-e", "trace=write"], trace.name)
                self.assertEqual(stdout, expected)
                taken = [(length, result) for fd, length, result in writes(trace.name) if fd == 1]
            self.assertEqual(taken, [(len(line),) * 2 for line in expected.splitlines(True)])

        check_table(self, [([], listing()), (["?"], HELP_SCREEN), (["5", "6"], TWO_NUMBERS)],
                    check)

    def test_interruptions_and_busy_outputs_are_waited_out(self):
        # Single faults at every third write, and runs of faults on one line
        # (the comment line, then the first statement): each try is retried
        # until the line is taken.
        def check(inject):
            check_traced(self, [], [f"inject=write:{inject}"], listing(), b"", SUCCESS)

        check_table(self, [(f"error={fault}:when={when}",) for fault in ("EINTR", "EAGAIN")
                           for when in ("2+3", "1..3", "2..5")], check)

    def test_refused_writes_by_reason(self):
        # The system's reason reaches the report: the number of every errno
        # is the unit tests' (runtime/platform_posix_test.cpp). The third
        # write is the second statement line.
        expected = listing(count=3).splitlines(True)

        def check(fault, number):
            check_traced(self, ["3"], [f"inject=write:error={fault}:when=3"],
                         b"".join(expected[:2]), report(number, 1332), RUNTIME_ERROR)

        check_table(self, [("EIO", 57), ("ENOSPC", 61), ("EPIPE", 75), ("EROFS", 70)], check)

    def test_waits_that_fail(self):
        # The output is full (EAGAIN) once, and the wait for it meets a
        # fault: poll is interrupted and asked again; poll fails, and select
        # waits, interrupted first and asked again; both fail, and the tool
        # sleeps a moment before it writes again. The list and the status
        # are the same whichever wait ran, so the trace shows which did:
        # each wait between the full write and the next write, by its kind
        # and its outcome. An interrupted wait that falls through to the
        # next kind instead of being asked again shows there. /poll and
        # /select name every call of the kind (ppoll, pselect6, _newselect
        # and their time64 forms), /sleep nanosleep and clock_nanosleep.
        full = "inject=write:error=EAGAIN:when=2"

        def check(injected, expected_waits):
            with tempfile.NamedTemporaryFile() as trace:
                check_traced(self, [], ["trace=write,/poll,/select,/sleep", full, *injected],
                             listing(), b"", SUCCESS, trace=trace.name)
                self.assertEqual(waits_after_the_full_write(trace.name), expected_waits,
                                 f"the waits after a full output, strace {' '.join(injected)}")

        check_table(self, [
            (["inject=/poll:error=EINTR:when=1"], [("poll", "EINTR"), ("poll", "ready")]),
            (["inject=/poll:error=EINVAL", "inject=/select:error=EINTR:when=1"],
             [("poll", "EINVAL"), ("select", "EINTR"), ("select", "ready")]),
            (["inject=/poll:error=EINVAL", "inject=/select:error=EINVAL"],
             [("poll", "EINVAL"), ("select", "EINVAL"), ("sleep", "done")]),
        ], check)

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

        def check(inject, stderr, stderr_writes):
            with tempfile.NamedTemporaryFile() as trace:
                options = ["-e", "trace=write", "-e", f"inject=write:{inject}"]
                started = time.monotonic()
                check_outcome(self, f"korvelix 40000, strace {' '.join(options)}",
                              traced(command(["40000"]), options, trace.name, timeout=5),
                              (b"", stderr, RUNTIME_ERROR))
                seconds = time.monotonic() - started
                self.assertEqual([(length, result) for fd, length, result in writes(trace.name)
                                  if fd == 2], stderr_writes)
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


def waits_after_the_full_write(trace):
    """The calls in a strace log between the first write refused as full
    and the next write: (kind, outcome) each, the kind poll, select or
    sleep, the outcome the error's name, or "ready" or "done"."""
    with open(trace) as log:
        calls = re.findall(r"^(\w+)\(.*\)\s+= (-?\d+)(?: (E[A-Z]+))?", log.read(), re.M)
    names = [name for name, _, _ in calls]
    full = next(k for k, (name, _, error) in enumerate(calls)
                if name == "write" and error == "EAGAIN")
    end = names.index("write", full + 1) if "write" in names[full + 1:] else len(calls)
    kinds = {"poll": "ready", "select": "ready", "sleep": "done"}
    waits = []
    for name, result, error in calls[full + 1:end]:
        kind = next((kind for kind in kinds if kind in name), name)
        waits.append((kind, error if result == "-1" else kinds[kind]))
    return waits


def writes(trace):
    """The writes in a strace log: (descriptor, bytes given to the write, result)."""
    with open(trace) as log:
        return [(int(fd), int(length), int(result)) for fd, length, result in
                re.findall(r"^write\((\d+), .*, (\d+)\)\s+= (-?\d+)", log.read(), re.M)]


if __name__ == "__main__":
    main()
