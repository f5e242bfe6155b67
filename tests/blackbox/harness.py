"""Runs the built korvelix as a real process, every wait bounded, and says
in a few lines how a run differs from what oracle.py expects of it.

Each black-box suite is run as `python3 test_x.py TARGET [unittest args]`.
TARGET is the executable. Its name gives the platform (PLATFORM): "windows"
for a .exe, "wasm" for a .wasm, else "linux". A program that this machine
does not run itself runs under the command in KORVELIX_RUNNER (shell words,
as shlex splits them); a Windows build runs under Wine through the tests'
own tests/wine by default, and a WebAssembly build needs KORVELIX_RUNNER.

A case that does not apply to this build is left out of the suite, neither
run nor counted: `only_on` keeps a test, a class or a row of a table to the
platforms it names, `only_where` to a condition of the build. A case that
applies but cannot run on this machine skips, and the suite then ends with
status 77, which CTest shows as skipped; a failure ends it with status 1.

The documents' check (tests/documents) imports this module too; the
performance checks (tests/perf) use its bounded runs (`Started`, `traced`)
and its account of a difference (`difference`), and the checks of the
installed tree and the packages (tests/checks) `Started`, `differences` and
`listing`, which this module takes from oracle.py.
"""

import ast
import ctypes
import difflib
import fcntl
import itertools
import os
import re
import resource
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import unittest
from concurrent.futures import ThreadPoolExecutor

# The checks of the installed tree import `listing` from here.
from oracle import ROOT, listing, stated_at  # noqa: F401

# Marks this module as part of the test framework for unittest: a failure's
# traceback ends at the test's own line that called in here.
__unittest = True

TARGET = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
WINDOWS = TARGET.lower().endswith(".exe")
WASM = TARGET.lower().endswith(".wasm")
PLATFORM = "windows" if WINDOWS else "wasm" if WASM else "linux"
TESTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WINE = os.path.join(TESTS, "wine")
if "KORVELIX_RUNNER" in os.environ:
    RUNNER = shlex.split(os.environ["KORVELIX_RUNNER"])
else:
    RUNNER = [WINE] if WINDOWS else []
# Starts a Windows program with exactly the command line given on its
# standard input (tests/blackbox/launch_exact_win32.cpp).
LAUNCHER = os.environ.get("KORVELIX_LAUNCH_EXACT")

# Every run is bounded: a hang is a failure that says what hung, in seconds.
TIMEOUT = 60 if WINDOWS else 20

# Runs that may go side by side: processes, not Python, do the work.
WORKERS = min(16, max(2, os.cpu_count() or 2))

STRACE = shutil.which("strace")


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


def dynamically_linked(executable):
    """Whether an ELF executable names a dynamic loader (a PT_INTERP entry
    in its program headers), as a build linked to shared libraries does."""
    try:
        with open(executable, "rb") as elf:
            header = elf.read(64)
            if header[:4] != b"\x7fELF":
                return False
            order = "<" if header[5] == 1 else ">"
            # Where the program headers lie, their size and their count.
            offset, size, count = (struct.unpack_from(order + "Q", header, 32)[0],
                                   *struct.unpack_from(order + "HH", header, 54)) \
                if header[4] == 2 else (struct.unpack_from(order + "I", header, 28)[0],
                                        *struct.unpack_from(order + "HH", header, 42))
            elf.seek(offset)
            table = elf.read(size * count)
            return any(struct.unpack_from(order + "I", table, k * size)[0] == 3
                       for k in range(count))
    except (OSError, struct.error):
        return False


# The clang coverage build writes its counts as it ends, and says so on
# standard error where a test has limited or refused its writes (a file
# size limit, injected write errors): no setting moves that message.
PROFILED = built_with(TARGET, b"__llvm_profile_runtime")
PROFILE_ERROR = re.compile(rb"LLVM Profile Error: [^\n]*\n")


# Each run of the tool in the coverage builds writes its counts to a file of
# its own (clang's; gcov's to a folder of its own) named by its test, and the
# name goes on the runs' list: the report (tests/checks/coverage.py) names
# each run whose counts it lacks. A clang run under a file-size limit, which
# would cut its counts short, writes them into a FIFO instead (the file a
# link to it), and the harness saves them once the run has ended. A FIFO
# cannot seek, which the counts' writer says on standard error as it ends,
# as it says that a write failed (`own_stderr`).
GCOV_PREFIX = os.environ.get("GCOV_PREFIX", "")
PROFILES = os.path.dirname(GCOV_PREFIX or os.environ.get("LLVM_PROFILE_FILE", ""))
SUITE = os.path.splitext(os.path.basename(sys.argv[0]))[0]
RUN_NUMBERS = itertools.count(1)
CURRENT_TEST = ["no_test"]


def counted(popen):
    """Gives `popen` the environment and the preexec_fn of a run of the
    coverage build; returns, for clang's, (the FIFO, read without waiting,
    and the file of the run's counts)."""
    name = f"{SUITE}.{CURRENT_TEST[0]}.{next(RUN_NUMBERS)}"
    os.makedirs(PROFILES, exist_ok=True)
    ledger = os.open(os.path.join(PROFILES, "runs.txt"), os.O_WRONLY | os.O_APPEND | os.O_CREAT)
    try:
        os.write(ledger, f"{name}\n".encode())
    finally:
        os.close(ledger)
    environment = dict(popen.get("env") or os.environ)
    if GCOV_PREFIX:
        popen["env"] = dict(environment, GCOV_PREFIX=os.path.join(PROFILES, name))
        return None
    path, fifo = os.path.join(PROFILES, f"{name}.profraw"), os.path.join(PROFILES, "fifos", name)
    os.makedirs(os.path.dirname(fifo), exist_ok=True)
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    # The counts are read only once the run has ended, so the FIFO must hold
    # them whole: a default pipe's 64 KiB is three times today's counts, a
    # megabyte (the most a pipe may hold without privileges) is room to grow.
    fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 1 << 20)
    popen["env"] = dict(environment, LLVM_PROFILE_FILE=path)
    limits = popen.get("preexec_fn")

    def limited():
        if limits:
            limits()
        if resource.getrlimit(resource.RLIMIT_FSIZE)[0] != resource.RLIM_INFINITY:
            os.symlink(fifo, path)

    popen["preexec_fn"] = limited
    return reader, path, fifo


def save_counts(counts):
    """Saves what the ended run wrote into its FIFO, if anything."""
    reader, path, fifo = counts
    written = []
    try:
        while chunk := os.read(reader, 1 << 16):
            written.append(chunk)
    except BlockingIOError:
        pass  # a writer of its own keeps it open: what it held is all
    os.close(reader)
    os.unlink(fifo)
    if os.path.islink(path):
        os.unlink(path)
    if written:
        with open(path, "wb") as saved:
            saved.write(b"".join(written))


def own_stderr(stderr):
    """What the tool itself wrote on standard error: the coverage build's
    profile errors left out."""
    return PROFILE_ERROR.sub(b"", stderr) if PROFILED and stderr else stderr


def as_bytes(argument):
    return os.fsencode(argument) if isinstance(argument, str) else argument


def command(args):
    """The command that runs the tool on `args` (str or bytes each)."""
    return RUNNER + [TARGET] + [as_bytes(a) for a in args]


# Wine writes a Windows program's command line itself, its full Windows path
# first, and starts nothing whose line passes 32,767 characters; a path may
# take 4,096 of them. A run whose arguments leave less room than that goes
# through the launcher with the command line Wine writes for them from a
# short folder, so that no outcome depends on the folder the tool lies in.
WINE_ROOM = 32767 - 4096
# Wine quotes an argument that is empty or holds one of these.
WINE_QUOTES = re.compile(rb'[ \t"]')


def windows_command_line(args):
    """`korvelix.exe` and the arguments, as Wine writes a command line: with
    a blank between them, an argument that Wine would quote in quotes."""
    return b" ".join([b"korvelix.exe"] + [b'"%s"' % a if not a or WINE_QUOTES.search(a) else a
                                          for a in map(as_bytes, args)])


def windows_path(path):
    """A Unix path as Wine names it, on its drive Z: for the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def shown(value, limit=100):
    """A value as a failure shows it: a long text by its start and length, a
    long list by its first items and count."""
    if isinstance(value, (list, tuple)) and len(repr(value)) > limit:
        items = ", ".join(shown(item, 40) for item in value[:4])
        return f"[{items}{', ...' if len(value) > 4 else ''}] ({len(value)} items)"
    text = repr(value)
    if len(text) <= limit:
        return text
    length = f"{len(value)} bytes" if isinstance(value, bytes) else f"length {len(value)}"
    return f"{text[:limit]}... ({length})"


def shown_command(args):
    """The tool's command line as a failure shows it, long arguments by their
    start and length, long lists by their first arguments and count."""
    def one(argument):
        argument = as_bytes(argument)
        if len(argument) > 40:
            return f"{argument[:12]!r}...({len(argument)} bytes)"
        if re.search(rb"[\x00-\x1f\x7f]", argument):
            return repr(argument)  # control bytes shown as \x escapes
        return shlex.quote(argument.decode("utf-8", "backslashreplace"))

    words = [one(argument) for argument in args[:6]]
    if len(args) > 6:
        words.append(f"... ({len(args)} arguments)")
    return " ".join([os.path.basename(TARGET) or "korvelix", *words])


class Started:
    """A process of the tool (or, with `argv`, any command), started in a
    process group of its own and bounded by one deadline.

    Every wait on it ends at the deadline: the group is killed, and the test
    fails naming the command line (`shown`) and what it waited for. Leaving
    the block it was started in kills a group that still runs, however the
    block ends, so that no test waits longer than its own deadline."""

    def __init__(self, args=(), *, argv=None, shown=None, timeout=TIMEOUT, **popen):
        self.shown = shown or shown_command(args)
        self.timeout = timeout
        self.deadline = time.monotonic() + timeout
        popen.setdefault("stdin", subprocess.DEVNULL)
        self.command_line = None
        if argv is None:
            argv = command(args)
            line = windows_command_line(args) if WINDOWS else b""
            # Windows counts a command line in UTF-16 units.
            if len(line.decode("utf-8", "surrogateescape").encode("utf-16-le",
                                                                  "surrogatepass")) // 2 > WINE_ROOM:
                if not LAUNCHER or any(not a or WINE_QUOTES.search(a) for a in map(as_bytes, args)):
                    raise AssertionError(f"{self.shown}: too long a command line for Wine's own, "
                                         "and none the launcher can take (KORVELIX_LAUNCH_EXACT, "
                                         "arguments Wine would not quote)")
                argv = RUNNER + [LAUNCHER, windows_path(TARGET)]
                self.command_line = tempfile.TemporaryFile()
                self.command_line.write(line)
                self.command_line.seek(0)
                popen["stdin"] = self.command_line
        self.counts = None
        if (PROFILED or GCOV_PREFIX) and PROFILES and TARGET in argv:
            self.counts = counted(popen)
        self.process = subprocess.Popen(argv, start_new_session=True, **popen)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.kill()
        if self.counts:
            save_counts(self.counts)
        for stream in (self.process.stdout, self.process.stderr, self.command_line):
            if stream:
                stream.close()

    def kill(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()

    def left(self):
        return max(0.0, self.deadline - time.monotonic())

    def expired(self, waiting_for):
        self.kill()
        return AssertionError(f"{self.shown}: {waiting_for} had not come after {self.timeout} s, "
                              "and the run was killed")

    def communicate(self, stdin=None):
        """(stdout, stderr) read to their end, each None where not captured."""
        try:
            stdout, stderr = self.process.communicate(stdin, timeout=self.left())
        except subprocess.TimeoutExpired:
            raise self.expired("the end of its output") from None
        return stdout, own_stderr(stderr)

    def wait(self):
        try:
            return self.process.wait(timeout=self.left())
        except subprocess.TimeoutExpired:
            raise self.expired("its end") from None

    def wait_with_usage(self):
        """Its exit status, and the processor time it used itself, user and
        system (RUSAGE_CHILDREN would count the test's other children too)."""
        while True:
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid:
                self.process.returncode = os.waitstatus_to_exitcode(status)
                return self.process.returncode, usage.ru_utime + usage.ru_stime
            if not self.left():
                raise self.expired("its end")
            time.sleep(0.001)

    def read(self, descriptor, size=None, pause=0.0, chunk_size=1 << 16):
        """What is written to a pipe, read as it comes, at most `chunk_size`
        bytes at a time and, with `pause`, that many seconds between reads:
        `size` bytes, or everything until its writers close it."""
        received, count = [], 0
        while size is None or count < size:
            if not select.select([descriptor], [], [], self.left())[0]:
                raise self.expired("the end of its output" if size is None
                                   else f"{size} bytes of output")
            chunk = os.read(descriptor, chunk_size if size is None
                            else min(chunk_size, size - count))
            if not chunk:
                break
            received.append(chunk)
            count += len(chunk)
            if pause:
                time.sleep(pause)
        return b"".join(received)

    def stderr(self):
        """Standard error, read to its end once the run has ended."""
        return own_stderr(self.process.stderr.read())


def run(args, **popen):
    """Runs the tool to its end and returns (stdout, stderr, status); stdout
    and stderr are captured unless `popen` redirects them."""
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    with Started(args, **popen) as started:
        stdout, stderr = started.communicate()
        return stdout, stderr, started.wait()


def run_in_parallel(function, items):
    """[function(item) for item in items], the calls side by side."""
    with ThreadPoolExecutor(WORKERS) as pool:
        return list(pool.map(function, items))


def traced(argv, strace_options, trace="/dev/null", shown=None, **popen):
    """Runs the whole command `argv` under strace, its log in `trace`, and
    returns (stdout, stderr, status) (captured unless `popen` redirects them).

    LeakSanitizer stops the process with ptrace at its end, which it cannot
    do under strace: a sanitizer build runs here without it."""
    env = dict(popen.pop("env", os.environ))
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    with Started(argv=[STRACE, "-qq", "-o", trace, *strace_options, *argv], env=env,
                 shown=shown or f"strace {' '.join(strace_options)} {shlex.join(argv[:1])}",
                 **popen) as started:
        stdout, stderr = started.communicate()
        return stdout, stderr, started.wait()


def run_traced(args, strace_options, trace="/dev/null"):
    """Runs the tool on `args` under strace; returns (stdout, stderr, status)."""
    return traced(command(args), strace_options, trace,
                  shown=f"{shown_command(args)}, strace {' '.join(strace_options)}")


# Pipes that a test fills and drains itself.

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


# How long a stalled run waits, and the processor time it may take meanwhile:
# about 0.01 s where it waits in poll or select, 0.05 s where both fail and
# it sleeps a millisecond between its tries; a wait that spins takes the
# whole stall.
STALL = 1.0
STALLED_PROCESSOR_TIME = 0.15


def stalled_run(args, stalled, stdout=subprocess.PIPE, preexec_fn=None):
    """The run of the tool on `args` with a non-blocking pipe as its
    standard output or error (`stalled`), which nobody reads for STALL
    seconds and which is then read to its end; a stalled standard error is
    full from the start. Returns ((stdout, stderr, status), processor time,
    whether the run still went on after the stall); stdout is None unless
    captured, and the stalled stream holds what the tool wrote to it."""
    reader, writer = non_blocking_pipe()
    streams = {"stdout": stdout, "stderr": subprocess.PIPE, stalled: writer}
    try:
        filled = fill(writer) if stalled == "stderr" else b""
        with Started(args, preexec_fn=preexec_fn, **streams) as started:
            os.close(writer)
            writer = None
            time.sleep(STALL)
            held = started.process.poll() is None
            received = started.read(reader)
            status, processor_time = started.wait_with_usage()
            other = started.process.stdout if stalled == "stderr" else started.process.stderr
            other = other.read() if other else None
    finally:
        os.close(reader)
        if writer is not None:
            os.close(writer)
    if not received.startswith(filled):
        raise AssertionError(f"{shown_command(args)}: the pipe lost what filled it")
    received = received[len(filled):]
    if stalled == "stdout":
        return (received, own_stderr(other), status), processor_time, held
    return (other, own_stderr(received), status), processor_time, held


# The system calls that wait for a descriptor, as a seccomp filter sees them:
# x86-64's, and i386's for the 32-bit tool that the x86-64 kernel runs itself.
AUDIT_ARCH_X86_64, AUDIT_ARCH_I386 = 0xC000003E, 0x40000003
WAITING_CALLS = {
    "poll": {AUDIT_ARCH_X86_64: [7, 271], AUDIT_ARCH_I386: [168, 309, 414]},
    "select": {AUDIT_ARCH_X86_64: [23, 270], AUDIT_ARCH_I386: [82, 142, 308, 413]},
}


def failing_waits(*kinds):
    """A preexec_fn that makes each kind of wait ("poll": poll and ppoll,
    "select": select and pselect6) fail with EINVAL in the process and in
    all it runs: a seccomp filter, which needs no privilege."""
    class Instruction(ctypes.Structure):
        _fields_ = [("code", ctypes.c_ushort), ("jt", ctypes.c_ubyte), ("jf", ctypes.c_ubyte),
                    ("k", ctypes.c_uint)]

    class Program(ctypes.Structure):
        _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.POINTER(Instruction))]

    load, equal, give = 0x20, 0x15, 0x06  # BPF_LD|W|ABS, BPF_JMP|JEQ|K, BPF_RET|K
    allow, fail = 0x7FFF0000, 0x00050000 | 22  # SECCOMP_RET_ALLOW, SECCOMP_RET_ERRNO | EINVAL
    code = [(load, 0, 0, 4)]  # the architecture
    for arch in (AUDIT_ARCH_X86_64, AUDIT_ARCH_I386):
        numbers = [number for kind in kinds for number in WAITING_CALLS[kind][arch]]
        code.append((equal, 0, len(numbers) + 2, arch))
        code.append((load, 0, 0, 0))  # the system call's number
        code += [(equal, None, 0, number) for number in numbers]
        code.append((give, 0, 0, allow))
    code += [(give, 0, 0, allow), (give, 0, 0, fail)]
    last = len(code) - 1
    instructions = (Instruction * len(code))(*[
        Instruction(c, last - pc - 1 if jt is None else jt, jf, k)
        for pc, (c, jt, jf, k) in enumerate(code)])
    program = Program(len(code), instructions)
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl.argtypes = [ctypes.c_int] + [ctypes.c_ulong] * 4
    pointer = ctypes.cast(ctypes.pointer(program), ctypes.c_void_p).value

    def install():
        # PR_SET_NO_NEW_PRIVS, then PR_SET_SECCOMP with SECCOMP_MODE_FILTER.
        if libc.prctl(38, 1, 0, 0, 0) != 0 or libc.prctl(22, 2, pointer, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "cannot set the seccomp filter")

    install.keep = (instructions, program)
    return install


# Cases that apply to some builds only.

# What `only_on` and `only_where` leave of a row of a table that does not
# apply: check_table drops it, and counts only the rows it checks.
LEFT_OUT = object()


def only_where(applies, reason):
    """Keeps a test, a whole TestCase or a row of a table to the builds where
    `applies` holds (`reason` says why it holds nowhere else): elsewhere the
    case is left out of the suite, neither run nor counted, as if it were not
    written. Write it outermost, above any other decorator. A row is kept as
    `only_where(applies, reason)(row)`."""
    del reason  # for the reader

    def keep(case):
        if applies:
            return case
        # unittest collects no test named by None, and no TestCase.
        return None if case is None or callable(case) else LEFT_OUT

    return keep


def only_on(platforms, reason):
    """Keeps a test, a whole TestCase or a row to the platforms named, one or
    more separated by blanks ("linux", "windows", "wasm"); see only_where."""
    return only_where(PLATFORM in platforms.split(), reason)


# Failures that say what differs, in seconds. unittest's own account of two
# unequal tuples or lists is a difflib diff of their printed forms, whose
# cost grows with about the cube of their length: for two lists of a
# thousand lines it takes minutes, and it can end in a RecursionError.

def shown_line(line, column):
    """A line as a failure shows it: a long one around `column`, the first
    character at which it differs."""
    if line is None:
        return "nothing: the text ends before it"
    if len(line) <= 100:
        return repr(line)
    start = max(0, column - 30)
    return (f"{line[start:start + 80]!r}, characters {start} to {min(len(line), start + 80)} "
            f"of a line of {len(line)}")


def differing_lines(expected_lines, got_lines):
    """(number, expected line, line got) for each line that differs: line by
    line where both texts are short; the first line that differs where
    either is long, since lining up a thousand lines takes too long."""
    if len(expected_lines) + len(got_lines) > 400:
        number = next((n for n, pair in enumerate(zip(expected_lines, got_lines))
                       if pair[0] != pair[1]), min(len(expected_lines), len(got_lines)))
        return [(number, *(lines[number] if number < len(lines) else None
                           for lines in (expected_lines, got_lines)))]
    pairs = []
    matcher = difflib.SequenceMatcher(None, expected_lines, got_lines, autojunk=False)
    for tag, e_start, e_end, g_start, g_end in matcher.get_opcodes():
        for k in range(max(e_end - e_start, g_end - g_start) if tag != "equal" else 0):
            pairs.append((e_start + k, expected_lines[e_start + k] if e_start + k < e_end
                          else None, got_lines[g_start + k] if g_start + k < g_end else None))
    return pairs


def text_difference(expected, got, stated=stated_at):
    """Where two texts (bytes or str) part, line by line: a first line that
    says which line differs and which line of oracle.py states it, then that
    line in full (a long one around where it differs), and a count of the
    other lines that differ. `stated` names where a line of the expectation
    is stated, or None."""
    expected_lines, got_lines = expected.splitlines(True), got.splitlines(True)
    pairs = differing_lines(expected_lines, got_lines)
    number, wanted, _ = pairs[0]
    source = stated(wanted)
    verb = "state" if source and " and " in source else "states"
    account = [f"line {number + 1} differs" + (f", as {source} {verb} it" if source else "")]
    if len(expected) <= 100 and len(got) <= 100:
        return f"{account[0]}:\n    expected {expected!r}\n    got      {got!r}"
    number, wanted, taken = pairs[0]
    column = next((k for k, pair in enumerate(zip(wanted or "", taken or ""))
                   if pair[0] != pair[1]), 0)
    account.append(f"    expected {shown_line(wanted, column)}\n"
                   f"    got      {shown_line(taken, column)}")
    more = [f"{len(pairs) - 1} more lines differ"] if len(pairs) > 1 else []
    if len(expected) != len(got):
        size = "bytes" if isinstance(expected, bytes) else "characters"
        more.append(f"{len(expected)} {size} in {len(expected_lines)} lines expected, "
                    f"{len(got)} in {len(got_lines)} lines got")
    if more:
        account.append("  " + "; ".join(more))
    return account[0] + ":\n" + "\n".join(account[1:])


def difference(expected, got, stated=stated_at):
    """None where `got` is `expected`; else an account of how it differs,
    its first line a summary: texts line by line, lists and tuples item by
    item. A text's account names the line of oracle.py that states the line
    that differs (`stated`: where else; None: nowhere)."""
    if got == expected:
        return None
    if isinstance(expected, (bytes, str)) and type(got) is type(expected):
        return text_difference(expected, got, stated or (lambda line: None))
    if isinstance(expected, (list, tuple)) and isinstance(got, (list, tuple)):
        if len(got) != len(expected):
            return (f"{len(got)} items where {len(expected)} were expected: "
                    f"expected {shown(expected)}, got {shown(got)}")
        index = next(k for k, pair in enumerate(zip(expected, got)) if pair[0] != pair[1])
        return f"item {index} differs: {difference(expected[index], got[index])}"
    return f"expected {shown(expected)}, got {shown(got)}"


def differences(got, expected):
    """How a run's (stdout, stderr, status) differs from `expected`: an
    account for each part that differs, status first."""
    parts = zip(("stdout", "stderr", "status"), got, expected)
    return [f"{part}: {difference(wanted, taken)}"
            for part, taken, wanted in reversed(list(parts)) if taken != wanted]


def failure(test, account, brief=None, short=None):
    """The failure of `test` with `account`, which carries as its `brief`
    one line that sums up the difference (by default the account's first),
    and as its `short` the account with the difference told by its brief
    alone, for a suite that has told that difference in full already."""
    failed = test.failureException(account)
    failed.brief = brief or account.split("\n", 1)[0].removesuffix(":")
    failed.short = short
    return failed


def brief(failed):
    """The one line that sums up a failure."""
    return getattr(failed, "brief", None) or str(failed).split("\n", 1)[0][:200]


def check_outcome(test, what, got, expected):
    """Asserts that a run's (stdout, stderr, status) is `expected`; a failure
    names the run (`what`) and each part that differs."""
    differing = differences(got, expected)
    if differing:
        summary = "; ".join(part.split("\n", 1)[0].removesuffix(":") for part in differing)
        raise failure(test, "\n  ".join([what, *differing]), summary, f"{what}: {summary}")


def check_run(test, args, *expected, **popen):
    """Runs the tool on `args` and asserts that it gives `expected`, (stdout,
    stderr, status); stdout or stderr is None where `popen` redirects it."""
    check_outcome(test, shown_command(args), run(args, **popen), expected)


class TestCase(unittest.TestCase):
    """A test case whose assertEqual shows, for texts, lists and tuples, only
    where they part (`difference`)."""

    def setUp(self):
        CURRENT_TEST[0] = f"{type(self).__name__}.{self._testMethodName}"
        for kind in (bytes, str, list, tuple):
            self.addTypeEqualityFunc(kind, self.assert_same)

    def assert_same(self, got, expected, msg=None):
        account = difference(expected, got)
        if account:
            raise failure(self, self._formatMessage(msg, account))


# Tables of cases: one row a case.

SOURCES = {}


def source_tree(filename):
    if filename not in SOURCES:
        with open(filename, encoding="utf-8") as source:
            SOURCES[filename] = ast.parse(source.read())
    return SOURCES[filename]


def place(filename, line):
    """"file:line", the file named from the project's folder."""
    return f"{os.path.relpath(filename, ROOT)}:{line}"


def stated_at_rows(count):
    """Where each of the `count` rows of the table that check_table was just
    given is written, as "file:line": the line of its row where the table is
    a list written out, in the call or in an assignment to the name the call
    gives it; else the line of the expression that makes the rows."""
    frame = sys._getframe(1)
    while frame.f_globals.get("__name__") == __name__:
        frame = frame.f_back
    filename, line = frame.f_code.co_filename, frame.f_lineno
    try:
        tree = source_tree(filename)
    except (OSError, SyntaxError):
        return [place(filename, line)] * count
    calls = [node for node in ast.walk(tree) if isinstance(node, ast.Call)
             and getattr(node.func, "id", getattr(node.func, "attr", "")) == "check_table"
             and node.lineno <= line <= node.end_lineno and len(node.args) > 1]
    if not calls:
        return [place(filename, line)] * count
    table = calls[-1].args[1]
    if isinstance(table, ast.Name):
        written = [node.value for node in ast.walk(tree) if isinstance(node, ast.Assign)
                   and node.lineno <= table.lineno
                   and any(getattr(target, "id", None) == table.id for target in node.targets)]
        table = max(written, key=lambda node: node.lineno, default=table)
    rows = getattr(table, "elts", None)
    if rows and len(rows) == count and not any(isinstance(r, ast.Starred) for r in rows):
        return [place(filename, row.lineno) for row in rows]
    return [place(filename, table.lineno)] * count


def check_table(test, rows, check=None, side_by_side=False, where=None):
    """Checks each row of a table, all of them (`side_by_side`: at once),
    then fails once for those that fail: the first in full, then one line
    for each further line of the table whose rows fail, with its rows and
    the summary of the first one's failure. Rows left out (`only_on`) are
    neither checked nor counted.

    `check(*row)` checks a row; without it a row is (arguments, stdout,
    stderr, status) and the tool's run on the arguments must give the rest.
    `where` names the place of each row where the rows are not written out
    in Python (by default, `stated_at_rows`)."""
    places = where or stated_at_rows(len(rows))
    kept = [(row, line) for row, line in zip(rows, places) if row is not LEFT_OUT]

    def outcome(row):
        try:
            if check:
                check(*row)
            else:
                check_run(test, *row)
        except test.failureException as failed:
            return failed
        return None

    rows = [row for row, _ in kept]
    outcomes = run_in_parallel(outcome, rows) if side_by_side else [outcome(r) for r in rows]
    failed = [(row, line, failed) for (row, line), failed in zip(kept, outcomes) if failed]
    if not failed:
        return
    (row, line, first), *rest = failed
    account = [f"{len(failed)} of {len(rows)} rows fail:",
               f"{line}: row {shown(row[0], 60)}: {first}"]
    short = f"{line}: row {shown(row[0], 60)}: {brief(first)}"
    by_line = {}
    for row, line, failed_row in rest:
        by_line.setdefault(line, []).append((row, failed_row))
    for line, found in by_line.items():
        accounts = {brief(failed_row) for _, failed_row in found}
        others = f" (and {len(accounts) - 1} other accounts)" if len(accounts) > 1 else ""
        if len(found) == 1:
            what = f"row {shown(found[0][0][0], 60)}"
        else:
            what = f"{len(found)} rows, {', '.join(shown(r[0], 40) for r, _ in found[:3])}" + \
                   (", ..." if len(found) > 3 else "")
        account.append(f"{line}: {what}: {brief(found[0][1])}{others}")
    failed = failure(test, "\n".join(account), brief(first),
                     "\n".join([account[0], short, *account[2:]]))
    # Rows that stand elsewhere than in Python, in a document, are named
    # there: the line of the test that checks them would mislead.
    failed.placed = where is None
    raise failed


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



# A suite's run and its result.

def told_as(brief):
    """What a failure's brief tells: the lines of oracle.py that a run
    contradicts, where it names them, or else the brief itself."""
    contradicted = re.search(r"as (\S+(?: and \S+)*) states? it", brief or "")
    return contradicted.group(1) if contradicted else brief


class CompactResult(unittest.TextTestResult):
    """unittest's result, each failure told in a few lines: the test, the
    line of its file that failed (unless the failure names its own place),
    and the failure's account, a difference told before by its brief alone. An error keeps
    its whole traceback; each skip says why, since it makes the suite end
    with status 77."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        # The differences told in full so far, by their briefs.
        self.told = set()

    def _exc_info_to_string(self, err, test):
        kind, value, trace = err
        if not issubclass(kind, test.failureException):
            return super()._exc_info_to_string(err, test)
        said = told_as(getattr(value, "brief", None))
        account = value.short if said in self.told and getattr(value, "short", None) else value
        self.told.add(said)
        own = [frame for frame in traceback.extract_tb(trace)
               if os.path.abspath(frame.filename) not in (os.path.abspath(__file__),)
               and os.sep + "unittest" + os.sep not in frame.filename]
        placed = own and getattr(value, "placed", True)
        at = f"{place(own[-1].filename, own[-1].lineno)}: " if placed else ""
        return f"{at}{account}"

    def getDescription(self, test):
        return test.id().removeprefix("__main__.")

    def printErrors(self):
        self.stream.writeln()
        for flavour, found in (("ERROR", self.errors), ("FAIL", self.failures)):
            for test, account in found:
                self.stream.writeln(f"{flavour}: {self.getDescription(test)}")
                self.stream.writeln(account.rstrip("\n"))
        for test, reason in self.skipped:
            self.stream.writeln(f"SKIPPED: {self.getDescription(test)}: {reason}")


SKIPPED = 77


def main(*operands):
    """Runs the suite's tests. The executable is the first argument, then
    come the suite's own `operands` (their names, for the usage); the rest
    go to unittest. Ends with status 0 when all passed, 1 when one failed,
    77 when none failed and one could not run here."""
    if not TARGET or not os.path.exists(TARGET) or len(sys.argv) <= len(operands) + 1:
        usage = " ".join(["KORVELIX_EXECUTABLE", *operands])
        sys.exit(f"usage: {sys.argv[0]} {usage} [unittest options]")
    if WASM and not RUNNER:
        sys.exit(f"{sys.argv[0]}: a .wasm program runs under the command that "
                 "KORVELIX_RUNNER names, and it names none")
    if WINDOWS:
        # Wine's server and its own background programs, started apart from
        # the tests' pipes (tests/wine says why); CTest's first Windows test
        # has started them already, and then this costs a moment.
        subprocess.run([WINE, "--server"], stdin=subprocess.DEVNULL, timeout=TIMEOUT)
    runner = unittest.TextTestRunner(resultclass=CompactResult, verbosity=1)
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[2 + len(operands):], exit=False,
                           testRunner=runner).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.skipped else 0)
