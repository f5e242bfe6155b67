"""Runs the built korvelix as a real process and builds the bytes it must write.

Each black-box suite is run as `python3 test_x.py TARGET [unittest args]`.
TARGET is the executable; a Windows build (.exe) runs under the command in
KORVELIX_RUNNER, by default Wine through the tests' own tests/wine. Cases that
only make sense on one platform say so with `only_on`, or in a table by the
last column that `for_platform` reads.

The documents' check and the performance checks import this module too (by
a path entry for this folder). The performance checks name the executable
elsewhere than in the first argument: they use only `traced`, which takes a
whole command.
"""

import fcntl
import os
import select
import shlex
import shutil
import subprocess
import sys
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

TARGET = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
WINDOWS = TARGET.lower().endswith(".exe")
PLATFORM = "windows" if WINDOWS else "linux"
WINE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
if "KORVELIX_RUNNER" in os.environ:
    RUNNER = os.environ["KORVELIX_RUNNER"].split()
else:
    RUNNER = [WINE] if WINDOWS else []

# Every run is bounded: a hang is a failure, not a stuck test suite.
TIMEOUT = 60 if WINDOWS else 20

# Runs that may go side by side: processes, not Python, do the work.
WORKERS = min(16, max(2, os.cpu_count() or 2))

STRACE = shutil.which("strace")


def command(args):
    """The command line that runs the tool on `args` (str or bytes each)."""
    return RUNNER + [TARGET] + [os.fsencode(a) if isinstance(a, str) else a for a in args]


def run(args, **popen):
    """Runs the tool to its end and returns (stdout, stderr, status).

    stdout and stderr are captured unless `popen` redirects them."""
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    popen.setdefault("stdin", subprocess.DEVNULL)

    def once():
        done = subprocess.run(command(args), timeout=TIMEOUT, **popen)
        return done.stdout, done.stderr, done.returncode

    return started(once, args)


# Wine can fail to start a program at all: it ends with status 1 and, under
# WINEDEBUG=-all, writes nothing. korvelix never does that, since its
# status 1 always comes with lines on standard output; so a run of the
# Windows build that ends so, with both streams read, is started again, a
# bounded number of times, and the log says so. Nothing else is retried,
# and a run whose output went elsewhere is never retried.
WINE_STARTS = 3


def never_reached_the_tool(stdout, stderr, status):
    """Whether a run's (stdout, stderr, status) is Wine's failed start rather
    than an outcome of the tool. stdout is what was read of it (bytes, or a
    list of datagrams); it and stderr are None where they were not read."""
    read = stdout is not None and stderr is not None
    return WINDOWS and read and status == 1 and not stdout and not stderr


def started(once, args):
    """once() -> (stdout, stderr, status) of one run of the tool on `args`;
    runs it again while Wine failed to start it, at most WINE_STARTS runs."""
    outcome = once()
    for start in range(2, WINE_STARTS + 1):
        if not never_reached_the_tool(*outcome):
            break
        print(f"harness: Wine ended {shown_command(args)} with status 1 before it wrote a "
              f"byte, which korvelix never does; starting it again ({start} of {WINE_STARTS})",
              file=sys.stderr, flush=True)
        outcome = once()
    return outcome


def run_in_parallel(function, items):
    """[function(item) for item in items], the calls side by side."""
    with ThreadPoolExecutor(WORKERS) as pool:
        return list(pool.map(function, items))


def traced(argv, strace_options, trace="/dev/null", **popen):
    """Runs the whole command `argv` under strace, its log in `trace`, and
    returns the CompletedProcess (stdout and stderr captured unless `popen`
    redirects them).

    LeakSanitizer stops the process with ptrace at its end, which it cannot
    do under strace: a sanitizer build runs here without it."""
    env = dict(popen.pop("env", os.environ))
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    popen.setdefault("stdin", subprocess.DEVNULL)
    popen.setdefault("timeout", TIMEOUT)
    return subprocess.run([STRACE, "-qq", "-o", trace, *strace_options, *argv], env=env, **popen)


def run_traced(args, strace_options, trace="/dev/null"):
    """Runs the tool on `args` under strace; returns (stdout, stderr, status)."""
    done = traced(command(args), strace_options, trace)
    return done.stdout, done.stderr, done.returncode


# Pipes that a test fills and drains itself, every wait bounded.

def non_blocking_pipe(capacity=None):
    """A pipe whose writing end is non-blocking, holding `capacity` bytes
    where given (a multiple of the page size): (reader, writer)."""
    reader, writer = os.pipe()
    if capacity:
        fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, capacity)
    fcntl.fcntl(writer, fcntl.F_SETFL, fcntl.fcntl(writer, fcntl.F_GETFL) | os.O_NONBLOCK)
    return reader, writer


def fill(writer):
    """Writes to a non-blocking pipe until it takes nothing more; returns
    what it took."""
    taken = []
    while True:
        try:
            taken.append(b"f" * os.write(writer, b"f" * 4096))
        except BlockingIOError:
            return b"".join(taken)


def read_to_the_end(descriptor, deadline, pause=0.0, chunk_size=1 << 16):
    """Everything written to a pipe until its writers close it, read as it
    comes, at most `chunk_size` bytes at a time and, with `pause`, that many
    seconds between reads; fails the test at the deadline."""
    received = []
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([descriptor], [], [], left)[0]:
            raise AssertionError("the output was not closed in time")
        chunk = os.read(descriptor, chunk_size)
        if not chunk:
            return b"".join(received)
        received.append(chunk)
        if pause:
            time.sleep(pause)


def wait_with_usage(process, deadline):
    """Waits for the process; returns its exit status and the processor
    time it used itself, user and system (RUSAGE_CHILDREN would count the
    test's other children too)."""
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            return process.returncode, usage.ru_utime + usage.ru_stime
        if time.monotonic() > deadline:
            process.kill()
            raise AssertionError("the tool did not end in time")
        time.sleep(0.001)


def only_on(platform, reason=None):
    """Skips a test (or a whole TestCase) on every other platform."""
    return unittest.skipUnless(PLATFORM == platform,
                               f"only on {platform}" + (f": {reason}" if reason else ""))


# Failures that say what differs, in seconds. unittest's own account of two
# unequal tuples or lists is a difflib diff of their printed forms, whose
# cost grows with about the cube of their length: for two lists of a
# thousand lines it takes minutes, and it can end in a RecursionError.

def shown(value, limit=100):
    """A value as a failure shows it: a long text by its start and length."""
    text = repr(value)
    if len(text) <= limit:
        return text
    length = f"{len(value)} bytes" if isinstance(value, bytes) else f"length {len(value)}"
    return f"{text[:limit]}... ({length})"


def shown_line(line, column):
    """A line of output as a failure shows it: a long one around `column`,
    the first byte at which it differs."""
    if line is None:
        return "nothing: the output ends before it"
    if len(line) <= 100:
        return repr(line)
    start = max(0, column - 30)
    return (f"{line[start:start + 80]!r}, bytes {start} to {min(len(line), start + 80)} "
            f"of a line of {len(line)}")


def output_difference(expected, got):
    """Where two outputs part: their lengths, and the first line that differs
    in each."""
    if len(expected) <= 100 and len(got) <= 100:
        return f"expected {expected!r}\n    got      {got!r}"
    expected_lines, got_lines = expected.splitlines(True), got.splitlines(True)
    number = next((n for n, pair in enumerate(zip(expected_lines, got_lines)) if pair[0] != pair[1]),
                  min(len(expected_lines), len(got_lines)))
    expected_line = expected_lines[number] if number < len(expected_lines) else None
    got_line = got_lines[number] if number < len(got_lines) else None
    column = next((k for k, pair in enumerate(zip(expected_line or b"", got_line or b""))
                   if pair[0] != pair[1]), 0)
    return (f"{len(expected)} bytes in {len(expected_lines)} lines expected, {len(got)} bytes in "
            f"{len(got_lines)} lines got; line {number + 1} is the first to differ:\n"
            f"    expected {shown_line(expected_line, column)}\n"
            f"    got      {shown_line(got_line, column)}")


def difference(expected, got):
    """A short account of how `got` differs from `expected`."""
    if isinstance(expected, bytes) and isinstance(got, bytes):
        return output_difference(expected, got)
    return f"expected {shown(expected)}, got {shown(got)}"


def shown_command(args):
    """The tool's command line as a failure shows it, long arguments by their
    start and length, long lists by their first arguments and count."""
    def one(argument):
        argument = os.fsencode(argument) if isinstance(argument, str) else argument
        if len(argument) > 40:
            return f"{argument[:12]!r}...({len(argument)} bytes)"
        return shlex.quote(argument.decode("utf-8", "backslashreplace"))

    words = [one(argument) for argument in args[:6]]
    if len(args) > 6:
        words.append(f"... ({len(args)} arguments)")
    return " ".join([os.path.basename(TARGET) or "korvelix", *words])


PARTS = ("stdout", "stderr", "status")


def check_outcome(test, what, got, expected):
    """Asserts that a run's (stdout, stderr, status) is `expected`; a failure
    names the run (`what`) and each part that differs, status first."""
    differing = [f"{part}: {difference(wanted, taken)}"
                 for part, taken, wanted in reversed(list(zip(PARTS, got, expected)))
                 if taken != wanted]
    if differing:
        test.fail("\n  ".join([what, *differing]))


def check_run(test, args, *expected, **popen):
    """Runs the tool on `args` and asserts that it gives `expected`, (stdout,
    stderr, status); stdout or stderr is None where `popen` redirects it."""
    check_outcome(test, shown_command(args), run(args, **popen), expected)


class TestCase(unittest.TestCase):
    """A test case whose failures compare tuples, lists and bytes item by
    item and show only where they part."""

    def setUp(self):
        for kind in (tuple, list):
            self.addTypeEqualityFunc(kind, self.assert_same_sequence)
        self.addTypeEqualityFunc(bytes, self.assert_same_bytes)

    def assert_same_sequence(self, got, expected, msg=None):
        if got == expected:
            return
        if len(got) != len(expected):
            account = (f"{len(got)} items where {len(expected)} were expected: "
                       f"got {shown(got)}, expected {shown(expected)}")
        else:
            index = next(k for k, pair in enumerate(zip(got, expected)) if pair[0] != pair[1])
            account = f"item {index} differs: {difference(expected[index], got[index])}"
        self.fail(self._formatMessage(msg, account))

    def assert_same_bytes(self, got, expected, msg=None):
        if got != expected:
            self.fail(self._formatMessage(msg, output_difference(expected, got)))


# Tables of cases: one row a case, each checked as its own subtest.

def for_platform(cases):
    """The rows of a table whose last column, the only platform a row is
    for (None: every one), lets them run here; that column left off."""
    return [tuple(row[:-1]) for row in cases if row[-1] in (None, PLATFORM)]


def label(value):
    """A row's value as a subtest shows it: long texts by their start and
    length, long lists by their first items and count."""
    if isinstance(value, (bytes, str)) and len(value) > 40:
        return f"{value[:20]!r}...({len(value)})"
    if isinstance(value, (list, tuple)):
        shown_items = ", ".join(label(item) for item in value[:4])
        return f"[{shown_items}{', ...' if len(value) > 4 else ''}]({len(value)})"
    return repr(value)


def check_table(test, rows, check=None):
    """Checks each row of a table in a subtest named by its first column.

    `check(*row)` checks a row; without it a row is (arguments, stdout,
    stderr, status) and the tool's run on the arguments must give the rest."""
    for row in rows:
        with test.subTest(label(row[0])):
            if check:
                check(*row)
            else:
                check_run(test, *row)


def assert_same_items(test, got, expected, show=repr):
    """Asserts that two lists are the same, with a message that shows only
    where they part (each item by `show`)."""
    parted = next((index for index, pair in enumerate(zip(got, expected)) if pair[0] != pair[1]),
                  min(len(got), len(expected)))
    if parted < max(len(got), len(expected)):
        shown_items = [[show(item) for item in items[parted:parted + 3]]
                       for items in (got, expected)]
        test.fail(f"{len(got)} items where {len(expected)} were expected; from item {parted} "
                  f"on, {shown_items[0]} where {shown_items[1]} were expected")


# Command lines as large as Linux takes.

# Linux's MAX_ARG_STRLEN is 131,072 bytes with the terminating zero.
LARGEST_ARGUMENT = 131071


def arguments_near_the_limit(length):
    """As many arguments of `length` bytes as the kernel takes (each costs a
    terminator and a pointer beside its bytes)."""
    room = min(os.sysconf("SC_ARG_MAX"), 6 << 20)
    room -= sum(len(k) + len(v) + 2 + 8 for k, v in os.environb.items())
    room -= 64 << 10  # the program's path and what the kernel keeps for itself
    return [b"A" * length] * (room // (length + 1 + 8))


# The bytes the tool must write, built here independently of its code.

CRLF = b"\r\n"


def lines(*texts):
    return b"".join(t + CRLF for t in texts)


def statement(name, number):
    return b"FILTER " + name + b" PERMIT OUT * * *:" + str(number).encode()


def listing(name=b"LAN", count=1000):
    comment = b"; Creating " + str(count).encode() + b" filters for interface " + name
    return lines(comment, *(statement(name, 1000 + i) for i in range(count)))


def report(error, place):
    """The run-time error report on standard error."""
    return b"\nError %d at pgm-ctr: %d" % (error, place)


HELP_SCREEN = lines(
    b"KORVELIX version 20050213",
    b"",
    b"This is a tool to generate a large list of QIRO filters for testing.",
    b"The QIRO router supports a maximum of 1000 filters, which should be",
    b"more than enough for everything but the most extreme QIRO application.",
    b"",
    b"Everything is sent to the standard output and may be redirected to any",
    b"file you wish for including in your QIRO.CTL file.",
    b"",
    b"Syntax: KORVELIX [<interface>] [<number>]",
    b"",
    b" interface = This is the text name of the QIRO interface that the",
    b"             filter will use. Interface names must start with a",
    b"             letter, not a number. If no interface name is given,",
    b"             the name 'LAN' will be used.",
    b"",
    b" number    = This is the number of filter statements to create. A",
    b"             maximum of 1000 is allowed and is the default if no",
    b"             number is given.",
)

TOO_MANY = lines(b"Error: Too many command line parameters. Use '?' for help.")
TWO_NUMBERS = lines(b"Error: Syntax error, two parameters given, both are numbers.",
                    b"Use '?' for help.")
NO_NUMBER = lines(b"Error: Syntax error, two parameters given, but none are numbers.",
                  b"Use '?' for help.")


def start_wine():
    """Starts Wine's server and its own background programs once, apart from
    the tests' pipes.

    Started by a test's run instead, they inherit its standard output and
    error and hold them open until the server quits, seconds after the tool
    has ended; every read to the end of output would wait for that."""
    # Wine's own diagnostics would land in the tool's standard error.
    os.environ.setdefault("WINEDEBUG", "-all")
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = "/usr/lib/wine/wineserver"
    if os.access(server, os.X_OK):
        # Kept a minute after the last program; fails harmlessly if one runs.
        subprocess.run([server, "-p60"], **quiet)
    subprocess.run(RUNNER + ["wineboot"], timeout=TIMEOUT, **quiet)


def main(*operands):
    """Runs the suite's tests. The executable is the first argument, then
    come the suite's own `operands` (their names, for the usage); the rest
    go to unittest."""
    if not TARGET or not os.path.exists(TARGET) or len(sys.argv) <= len(operands) + 1:
        usage = " ".join(["KORVELIX_EXECUTABLE", *operands])
        sys.exit(f"usage: {sys.argv[0]} {usage} [unittest options]")
    if WINDOWS:
        start_wine()
    unittest.main(argv=[sys.argv[0]] + sys.argv[2 + len(operands):], verbosity=2)
