#!/usr/bin/env python3
"""Performance checks of the release korvelix, measured beside the floor.

    test_perf.py CHECK KORVELIX FLOOR

CHECK is one of:
  floor         the default run beside the floor (bench/floor.c): user-space
                instructions (callgrind) at most 2.0 times the floor's, at
                most 20 system calls besides the 1,001 writes (strace), a peak
                resident memory at most 1 MiB above the floor's (GNU time).
  largest_list  the most statements for the longest name that fits: at most
                1 MiB more memory than the default run, and instructions
                growing in step with the name's length.
  number_words  number words of 10,000 to 30,000 characters: instructions
                growing in step with the word's length.

Only counts are compared, each with another count taken in the same run:
instructions, calls and pages do not depend on the speed or the load of the
machine. Exit status 0 when every limit holds, 1 when one is exceeded, 77
(skipped) when valgrind, strace or GNU time is missing; with
KORVELIX_PERF_REQUIRED=1 in the environment (CI) a missing tool fails too.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# The black-box tests' harness (its bounded runs and its account of a
# difference) and oracle (the lists the runs must write).
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "blackbox"))
from harness import Started, difference, traced  # noqa: E402
from oracle import DEFAULT_COUNT, MOST_STATEMENTS, listing, longest_name  # noqa: E402

# Every run under valgrind, strace or time ends by this deadline.
DEADLINE = 300
FLOOR_SOURCE = os.path.join("bench", "floor.c")

SKIP = 77

INSTRUCTION_RATIO_LIMIT = 2.0
OTHER_SYSCALL_LIMIT = 20
# One write a line of the default list.
LIST_WRITES = DEFAULT_COUNT + 1
RSS_ABOVE_FLOOR_LIMIT_KIB = 1024
LARGEST_LIST_EXTRA_LIMIT_KIB = 1024

# The longest interface name whose comment line still fits, for the most
# statements: the largest list.
LARGEST_NAME = longest_name(MOST_STATEMENTS, b"X")
LARGEST_NAME_LENGTH = len(LARGEST_NAME)

# Linear growth: over three lengths a step apart, the second step may cost
# at most this much more (or less) than the first. Quadratic growth makes it
# 5/3 for these lengths; a linear one keeps it near 1.
STEP_RATIO_RANGE = (0.8, 1.25)

GNU_TIME = "/usr/bin/time"


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, ok, message):
        print(("PASS  " if ok else "FAIL  ") + message)
        if not ok:
            self.messages.append(message)


def missing_tools(names):
    missing = [name for name in names if name != GNU_TIME and shutil.which(name) is None]
    if GNU_TIME in names:
        try:
            version = subprocess.run([GNU_TIME, "--version"], capture_output=True, text=True,
                                     timeout=60)
            if "GNU" not in version.stdout + version.stderr:
                missing.append(GNU_TIME + " (GNU time)")
        except OSError:
            missing.append(GNU_TIME + " (GNU time)")
    return missing


def finished(argv, what, stdout=subprocess.DEVNULL):
    """(stdout, stderr, status) of argv, run to its end by the deadline."""
    with Started(argv=argv, shown=what, timeout=DEADLINE, stdout=stdout,
                 stderr=subprocess.PIPE) as started:
        return (*started.communicate(), started.wait())


def run_quietly(argv, expected_status, what):
    """Runs argv with its output discarded; the status must be as expected."""
    _, stderr, status = finished(argv, what)
    if status != expected_status:
        sys.exit(f"{what}: exit status {status}, expected {expected_status}\n"
                 + stderr.decode(errors="replace"))


def instructions(argv, expected_status=0):
    """User-space instructions of the whole run, start-up included."""
    with tempfile.TemporaryDirectory() as directory:
        profile = os.path.join(directory, "callgrind.out")
        run_quietly(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile]
                    + argv, expected_status, "callgrind " + describe(argv))
        with open(profile) as lines:
            for line in lines:
                match = re.match(r"(?:summary|totals):\s*(\d+)", line)
                if match:
                    return int(match.group(1))
    sys.exit("no instruction count in the callgrind profile of " + describe(argv))


def syscalls(argv):
    """The system calls of the run, by name, with their numbers of calls."""
    with tempfile.TemporaryDirectory() as directory:
        summary = os.path.join(directory, "strace.txt")
        _, stderr, status = traced(argv, ["-f", "-c"], summary, shown=f"strace {describe(argv)}",
                                   timeout=DEADLINE, stdout=subprocess.DEVNULL)
        if status != 0:
            sys.exit(f"strace {describe(argv)}: exit status {status}, expected 0\n"
                     + stderr.decode(errors="replace"))
        with open(summary) as lines:
            text = lines.read()
    calls = {}
    # "% time  seconds  usecs/call  calls  [errors]  syscall"
    for line in text.splitlines():
        fields = line.split()
        if len(fields) in (5, 6) and fields[3].isdigit() and fields[-1] != "total":
            calls[fields[-1]] = int(fields[3])
    if not calls:
        sys.exit("no system calls read from strace's summary:\n" + text)
    return calls


def peak_rss_kib(argv, runs=3):
    """The median over a few runs of the peak resident memory, in KiB."""
    peaks = []
    with tempfile.TemporaryDirectory() as directory:
        report = os.path.join(directory, "time.txt")
        for _ in range(runs):
            run_quietly([GNU_TIME, "-f", "%M", "-o", report] + argv, 0, "time " + describe(argv))
            with open(report) as lines:
                peaks.append(int(lines.read().split()[-1]))
    return statistics.median(peaks)


def check_output(failures, argv, expected, what):
    """The run of argv writes `expected` (oracle.py's)."""
    differs = difference(expected, output_of(argv))
    failures.check(not differs, f"{what} writes {len(expected):,} bytes, as oracle.py has it"
                   + (f": {differs}" if differs else ""))


def output_of(argv):
    stdout, stderr, status = finished(argv, describe(argv), stdout=subprocess.PIPE)
    if status != 0:
        sys.exit(f"{describe(argv)}: exit status {status}\n" + stderr.decode(errors="replace"))
    return stdout


def describe(argv):
    """The command line as it is shown: long words by their length."""
    words = [arg if len(arg) <= 20 else f"<{len(arg)} bytes>" for arg in argv[1:]]
    return " ".join([os.path.basename(argv[0])] + words)


def check_linear(failures, what, lengths, counts):
    first_step = counts[1] - counts[0]
    second_step = counts[2] - counts[1]
    for length, count in zip(lengths, counts):
        print(f"      {what}, {length:>6} bytes: {count:>12,} instructions")
    low, high = STEP_RATIO_RANGE
    ratio = second_step / first_step if first_step > 0 else float("inf")
    failures.check(low <= ratio <= high,
                   f"{what}: instructions grow linearly with the length "
                   f"(second step / first step = {ratio:.3f}, allowed {low} to {high})")


def check_floor(failures, korvelix, floor):
    check_output(failures, [korvelix], listing(), "the default run")
    differs = difference(output_of([korvelix]), output_of([floor]), stated=None)
    if differs:
        sys.exit(f"the floor, {FLOOR_SOURCE}, does not write what korvelix writes without "
                 f"arguments, so the two do not compare (expected: korvelix's, got: the "
                 f"floor's):\n  {differs}")

    tool_count = instructions([korvelix])
    floor_count = instructions([floor])
    ratio = tool_count / floor_count
    # The C library's start-up, the same in both, looks at every variable of
    # the environment: the fewer there are, the higher the ratio.
    print(f"      instructions: korvelix {tool_count:,}, floor {floor_count:,} "
          f"(environment of {len(os.environ)} variables)")
    failures.check(ratio <= INSTRUCTION_RATIO_LIMIT,
                   f"instructions {ratio:.3f} times the floor's (limit {INSTRUCTION_RATIO_LIMIT})")

    tool_calls = syscalls([korvelix])
    floor_calls = syscalls([floor])
    others = sum(tool_calls.values()) - tool_calls.get("write", 0)
    print("      system calls: korvelix " + ", ".join(f"{n} {c}" for n, c in sorted(tool_calls.items()))
          + f"; floor {sum(floor_calls.values())} in all")
    failures.check(tool_calls.get("write", 0) == LIST_WRITES,
                   f"{tool_calls.get('write', 0)} writes, one a line ({LIST_WRITES} lines)")
    failures.check(others <= OTHER_SYSCALL_LIMIT,
                   f"{others} system calls besides the writes (limit {OTHER_SYSCALL_LIMIT})")

    tool_rss = peak_rss_kib([korvelix])
    floor_rss = peak_rss_kib([floor])
    print(f"      peak resident memory: korvelix {tool_rss} KiB, floor {floor_rss} KiB")
    failures.check(tool_rss - floor_rss <= RSS_ABOVE_FLOOR_LIMIT_KIB,
                   f"peak memory {tool_rss - floor_rss} KiB above the floor's "
                   f"(limit {RSS_ABOVE_FLOOR_LIMIT_KIB} KiB)")


def check_largest_list(failures, korvelix, _floor):
    largest = [korvelix, LARGEST_NAME.decode(), str(MOST_STATEMENTS)]
    check_output(failures, largest, listing(LARGEST_NAME), "the largest list")

    default_rss = peak_rss_kib([korvelix])
    largest_rss = peak_rss_kib(largest)
    print(f"      peak resident memory: default run {default_rss} KiB, largest list {largest_rss} KiB")
    failures.check(largest_rss - default_rss <= LARGEST_LIST_EXTRA_LIMIT_KIB,
                   f"the largest list takes {largest_rss - default_rss} KiB more than the default "
                   f"run (limit {LARGEST_LIST_EXTRA_LIMIT_KIB} KiB)")

    lengths = [LARGEST_NAME_LENGTH // 3, 2 * LARGEST_NAME_LENGTH // 3, LARGEST_NAME_LENGTH]
    counts = [instructions([korvelix, "X" * length, str(MOST_STATEMENTS)]) for length in lengths]
    check_linear(failures, f"{MOST_STATEMENTS} statements by name length", lengths, counts)


def check_number_words(failures, korvelix, _floor):
    # Each shape makes a word of the given length; all lengths give the same
    # list, so the steps measure the reading of the word alone.
    shapes = [
        ("leading zeros", lambda n: "0" * (n - 1) + "7", 0),
        ("long fraction", lambda n: "3." + "9" * (n - 2), 0),
        ("huge negative exponent", lambda n: "1E-" + "9" * (n - 3), 0),
        ("huge positive exponent", lambda n: "1E+" + "9" * (n - 3), 2),
    ]
    lengths = [10_000, 20_000, 30_000]
    for what, word_of, status in shapes:
        counts = [instructions([korvelix, "lan", word_of(n)], status) for n in lengths]
        check_linear(failures, what, lengths, counts)


CHECKS = {
    "floor": (check_floor, ["valgrind", "strace", GNU_TIME]),
    "largest_list": (check_largest_list, ["valgrind", GNU_TIME]),
    "number_words": (check_number_words, ["valgrind"]),
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CHECKS:
        sys.exit(__doc__)
    check, needed = CHECKS[sys.argv[1]]
    missing = missing_tools(needed)
    if missing:
        print("missing " + ", ".join(missing) + " (.ci/perf installs them)")
        return 1 if os.environ.get("KORVELIX_PERF_REQUIRED") == "1" else SKIP
    failures = Failures()
    check(failures, os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    if failures.messages:
        print(f"{len(failures.messages)} limit(s) exceeded")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
