#!/usr/bin/env python3
"""The coverage builds' first and last tests. The first clears the counts of
earlier runs; the last reports the coverage of the tool's own code
(generator/, runtime/ and main.cpp, not their tests or the test code beside
them: test_*, the test double) from the counts that every process of
the tests wrote: lines and branches, and on Linux conditions by MC/DC, each
a figure; the runs whose counts were lost; the lines marked unreachable;
then every place that no test reaches.

    coverage.py --reset --build DIR
    coverage.py --build DIR --sources DIR --profdata LLVM_PROFDATA --cov LLVM_COV OBJECT...
    coverage.py --build DIR --sources DIR --gcov GCOV

The first report is clang's (llvm-cov), the second gcov's for the MinGW-w64
build (gcovr). A branch inside a macro counts as any other (FD_ZERO's loop).

An outcome that no run can take is decided on a line of its own that ends in
`// unreachable: REASON`. The figures leave out such lines, with their
branches and conditions, and the report lists each with its reason; a
marked line that runs fails the report. The report fails unless every
figure is 100 %. The line-by-line view is written to DIR/coverage/index.html.

Each run of the black-box suites writes its counts to a file named by its
test (through a FIFO where a file-size limit would cut them short) and is
listed in DIR/profiles/runs.txt (tests/blackbox/harness.py); every other
test's processes write files named by their test (tests/CMakeLists.txt). A
run whose file is missing, empty or cut short has lost its counts: the
report counts those runs and names their tests.
"""

import argparse
import collections
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import sys

PRODUCT = re.compile(r"^(generator|runtime)/[^/]+\.(cpp|h)$|^main\.cpp$")
# Test code beside the tool's own: the tests, and what only they use (test_*:
# the printers, the expected lines, the test double, the places).
NOT_PRODUCT = re.compile(r"_test\.cpp$|/test_[^/]*$")
MARK = re.compile(r"//\s*unreachable:\s*(.*?)\s*$")
# llvm-cov's kinds of branch region: a plain branch, and a condition of a
# decision that MC/DC measures.
BRANCH, CONDITION = 4, 6


def is_product(path):
    return bool(PRODUCT.match(path)) and not NOT_PRODUCT.search(path)


def reset(build):
    shutil.rmtree(os.path.join(build, "profiles"), ignore_errors=True)
    shutil.rmtree(os.path.join(build, "coverage"), ignore_errors=True)
    for counts in glob.glob(os.path.join(glob.escape(build), "**", "*.gcda"), recursive=True):
        os.remove(counts)
    return 0


# Each file's counts, whichever compiler made them: {path: {"lines": {line:
# count}, "branches": [(line, place, taken)], "conditions": [(line, place,
# shown)]}}, one entry in "branches" for each way a branch can go.

def llvm_cov(options, *arguments):
    objects = [options.objects[0]] + [f"-object={path}" for path in options.objects[1:]]
    return subprocess.run([options.cov, *arguments, *objects, f"-instr-profile={options.merged}"],
                          capture_output=True, text=True, check=True, timeout=600).stdout


def test_of(run):
    """The test of a run: its name but the run's number or process id
    (`TEST.NUMBER`, `TEST.%p`), where it has one."""
    return run.rsplit(".", 1)[0]


def merge(options):
    """Merges every process's counts; returns the lines that account for the
    runs, and those whose counts were lost, each named by its test."""
    profiles_dir = os.path.join(options.build, "profiles")
    profiles = sorted(glob.glob(os.path.join(glob.escape(profiles_dir), "*.profraw")))
    if not profiles:
        sys.exit(f"no counts in {profiles_dir}: no test ran the coverage build")
    done = subprocess.run([options.profdata, "merge", "-sparse", "-failure-mode=all",
                           f"-o={options.merged}", *profiles], capture_output=True, text=True,
                          timeout=600)
    if done.returncode != 0:
        sys.exit(f"llvm-profdata merge failed: {done.stderr}")
    warned = {line[len("warning: "):] for line in done.stderr.splitlines()
              if line.startswith("warning: ")}
    cut_short = {p for p in profiles if any(w.startswith(p + ": ") for w in warned)}
    if len(cut_short) != len(warned):
        sys.exit(f"llvm-profdata merge warned of what is no file of counts: {done.stderr}")
    empty = {p for p in profiles if os.path.getsize(p) == 0}
    listed = set()
    ledger = os.path.join(profiles_dir, "runs.txt")
    if os.path.exists(ledger):
        with open(ledger, encoding="utf-8") as runs:
            listed = set(runs.read().split())
    # Every run: those listed, and each process of the other tests.
    files = collections.defaultdict(list)
    for profile in profiles:
        files[os.path.basename(profile)[:-len(".profraw")]].append(profile)
    runs = listed | set(files)
    outcomes = {}
    for run in runs:
        if any(p not in empty and p not in cut_short for p in files[run]):
            continue
        if not files[run]:
            outcomes[run] = ("opened no file of counts (the tool did not start, or could not "
                             "open it)")
        elif all(p in empty for p in files[run]):
            outcomes[run] = "wrote none of their counts"
        else:
            outcomes[run] = "cut their counts short"
    return account_of_runs(runs, outcomes)


def account_of_runs(runs, losses):
    """The lines that count the runs, and those that lost their counts
    (`losses`: {run: how}) by their test."""
    tried = collections.Counter(test_of(run) for run in runs)
    lost = collections.Counter((test_of(run), how) for run, how in losses.items())
    account = [f"== Runs: {len(runs)}; {len(runs) - len(losses)} gave their counts, "
               f"{len(losses)} lost them:"]
    account += [f"  {test}: {count} of {tried[test]} {'run' if tried[test] == 1 else 'runs'} "
                f"{how}" for (test, how), count in sorted(lost.items())]
    return account


def clang_counts(options):
    options.merged = os.path.join(options.build, "coverage", "merged.profdata")
    runs = merge(options)
    export = json.loads(llvm_cov(options, "export", "-format=text"))
    lcov = llvm_cov(options, "export", "-format=lcov")
    lines, current = collections.defaultdict(dict), None
    for line in lcov.splitlines():
        if line.startswith("SF:"):
            current = os.path.relpath(line[3:], options.sources)
        elif line.startswith("DA:"):
            number, count = map(int, line[3:].split(",")[:2])
            lines[current][number] = lines[current].get(number, 0) + count
    files = {}
    for entry in export["data"][0]["files"]:
        path = os.path.relpath(entry["filename"], options.sources)
        if not is_product(path):
            continue
        ran = lines[path]
        # A branch whose line ran, taken neither way, has a constant
        # condition (a macro's `while (0)`): llvm-cov leaves it out too.
        regions = [b for b in entry["branches"] if b[8] in (BRANCH, CONDITION)
                   and not (b[4] == b[5] == 0 and ran.get(b[0], 0) > 0)]
        if 2 * len(regions) != entry["summary"]["branches"]["count"]:
            sys.exit(f"{path}: {2 * len(regions)} ways of branches found, llvm-cov counts "
                     f"{entry['summary']['branches']['count']}")
        branches = [(b[0], f"{b[0]}:{b[1]}: branch never {way}", taken > 0)
                    for b in regions for way, taken in (("true", b[4]), ("false", b[5]))]
        conditions = []
        for record in entry["mcdc_records"]:
            start, end, covered = (record[0], record[1]), (record[2], record[3]), record[6]
            places = sorted((b[0], b[1]) for b in regions if b[8] == CONDITION
                            and start <= (b[0], b[1]) <= end)
            if len(places) != len(covered):
                sys.exit(f"{path}:{start[0]}: {len(covered)} conditions in the decision, "
                         f"{len(places)} found")
            conditions += [(line, f"{line}:{column}: condition never shown to decide alone "
                            "(MC/DC)", bool(shown))
                           for (line, column), shown in zip(places, covered)]
        if len(conditions) != entry["summary"]["mcdc"]["count"]:
            sys.exit(f"{path}: {len(conditions)} conditions found, llvm-cov counts "
                     f"{entry['summary']['mcdc']['count']}")
        files[path] = {"lines": ran, "branches": branches, "conditions": conditions}
    subprocess.run([options.cov, "show", "-format=html", "-show-mcdc", "-show-branches=count",
                    f"-output-dir={os.path.join(options.build, 'coverage')}",
                    options.objects[0], *[f"-object={o}" for o in options.objects[1:]],
                    f"-instr-profile={options.merged}", *[os.path.join(options.sources, p)
                                                         for p in files]],
                   capture_output=True, check=True, timeout=600)
    return files, runs


# gcov's counts files: a header (magic, version, stamp, checksum), then
# records of a tag and a length in bytes (a negative length stands for that
# many bytes of counts that are all zero), then a tag of zero.
GCDA_MAGIC, END = b"adcg", b"\0\0\0\0"
OBJECT_SUMMARY, ARCS = 0xA1000000, 0x01A10000


def read_gcda(path):
    """(header, [[tag, bytes or, for arcs, counts]]); ValueError where the
    file is cut short or is none."""
    with open(path, "rb") as source:
        data = source.read()
    if len(data) < 16 or data[:4] != GCDA_MAGIC:
        raise ValueError("no header")
    records, at = [], 16
    while data[at:at + 4] != END:
        if at + 8 > len(data):
            raise ValueError("cut short")
        tag, length = struct.unpack_from("<Ii", data, at)
        at += 8
        if tag == ARCS and length < 0:
            records.append([tag, [0] * (-length // 8)])
            continue
        if length < 0 or at + length > len(data):
            raise ValueError("cut short")
        body = data[at:at + length]
        at += length
        records.append([tag, list(struct.unpack(f"<{length // 8}q", body)) if tag == ARCS
                        else body])
    if at + 4 != len(data):
        raise ValueError("more after its end")
    return data[:16], records


def add_gcda(total, counts, path):
    """Adds the counts of one file to `total`, those of the same object."""
    if total[0] != counts[0] or [r[0] for r in total[1]] != [r[0] for r in counts[1]]:
        sys.exit(f"{path}: the counts of another build of its object")
    for mine, theirs in zip(total[1], counts[1]):
        if mine[0] == ARCS:
            mine[1] = [a + b for a, b in zip(mine[1], theirs[1])]
        elif mine[0] == OBJECT_SUMMARY:
            runs, peak = struct.unpack("<II", mine[1])
            more, other_peak = struct.unpack("<II", theirs[1])
            mine[1] = struct.pack("<II", runs + more, max(peak, other_peak))
        elif mine[1] != theirs[1]:
            sys.exit(f"{path}: the counts of another build of its object")


def write_gcda(path, counts):
    with open(path, "wb") as target:
        target.write(counts[0])
        for tag, body in counts[1]:
            if tag == ARCS:
                body = struct.pack(f"<{len(body)}q", *body)
            target.write(struct.pack("<Ii", tag, len(body)) + body)
        target.write(END)


def gather_gcda(options):
    """Adds up the counts that each test, and each run of the black-box
    suites, wrote in a folder of its own (GCOV_PREFIX: the object's full
    path under it), into the counts files beside the objects; returns the
    lines that account for the runs."""
    profiles_dir = os.path.join(options.build, "profiles")
    listed = set()
    ledger = os.path.join(profiles_dir, "runs.txt")
    if os.path.exists(ledger):
        with open(ledger, encoding="utf-8") as runs:
            listed = set(runs.read().split())
    folders = {name for name in os.listdir(profiles_dir)
               if os.path.isdir(os.path.join(profiles_dir, name))} if os.path.isdir(
                   profiles_dir) else set()
    if not folders:
        sys.exit(f"no counts in {profiles_dir}: no test ran the coverage build")
    totals, outcomes = {}, {}
    for run in sorted(listed | folders):
        folder = os.path.join(profiles_dir, run)
        found = glob.glob(os.path.join(glob.escape(folder), "**", "*.gcda"), recursive=True)
        if not found:
            outcomes[run] = "opened no file of counts (the tool did not start, or could not " \
                            "open it)"
            continue
        try:
            counts = [(os.path.relpath(path, folder), read_gcda(path)) for path in found]
        except ValueError:
            outcomes[run] = "cut their counts short"
            continue
        for object_path, one in counts:
            target = os.path.join(os.sep, object_path)
            if target in totals:
                add_gcda(totals[target], one, target)
            else:
                totals[target] = one
    for target, counts in totals.items():
        write_gcda(target, counts)
    return account_of_runs(listed | folders, outcomes)


def gcovr(options, *arguments):
    done = subprocess.run(
        ["gcovr", options.build, "--root", options.sources, "--object-directory", options.build,
         "--exclude-directories", re.escape(os.path.join(options.build, "profiles")),
         "--gcov-executable", options.gcov, "--filter", r"^(generator|runtime)/|^main\.cpp$",
         "--exclude", f".*(?:{NOT_PRODUCT.pattern})", "--exclude-throw-branches",
         "--exclude-unreachable-branches", *arguments],
        cwd=options.sources, capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        sys.exit(f"gcovr failed: {done.stderr}")
    return done.stdout


def gcov_counts(options):
    if not shutil.which("gcovr"):
        print("skipped: needs gcovr (bash tools/install-needs --which gcovr names its package)")
        sys.exit(77)
    runs = gather_gcda(options)
    export = json.loads(gcovr(options, "--json"))
    files = {}
    for entry in export["files"]:
        path = entry["file"]
        if not is_product(path):
            continue
        counted = [line for line in entry["lines"]
                   if not line["gcovr/noncode"] and not line["gcovr/excluded"]]
        branches = [(line["line_number"], f"{line['line_number']}: branch {number} never taken",
                     branch["count"] > 0)
                    for line in counted for number, branch in enumerate(line["branches"])]
        files[path] = {"lines": {line["line_number"]: line["count"] for line in counted},
                       "branches": branches, "conditions": []}
    gcovr(options, "--html-details", os.path.join(options.build, "coverage", "index.html"))
    return files, runs


def marks(options, path):
    """{line number: reason} of the lines marked unreachable."""
    with open(os.path.join(options.sources, path), encoding="utf-8") as source:
        return {number: MARK.search(line)[1] for number, line in enumerate(source, 1)
                if MARK.search(line)}


def counted(count, kind):
    """"1 branch", "2 branches": a count and what it counts."""
    return f"{count} {kind if count != 1 else kind[:-2] if kind.endswith('ches') else kind[:-1]}"


def report(options, files, runs):
    kinds = ("lines", "branches", "conditions") if options.cov else ("lines", "branches")
    totals = {kind: [0, 0] for kind in kinds}
    missed, marked, running = [], [], []
    for path, counts in sorted(files.items()):
        unreachable = marks(options, path)
        for number, reason in unreachable.items():
            dropped = [counted(sum(line == number for line, _, _ in counts[kind]), kind)
                       for kind in kinds[1:]]
            marked.append(f"  {path}:{number}: {reason} (left out: {', '.join(dropped)})")
            if counts["lines"].get(number, 0) > 0:
                running.append(f"  {path}:{number}: marked unreachable, yet runs "
                               f"{counts['lines'][number]} times")
        for number, count in sorted(counts["lines"].items()):
            if number in unreachable:
                continue
            totals["lines"][1] += 1
            totals["lines"][0] += count > 0
            if not count:
                missed.append(f"  {path}:{number}: line never run")
        for kind in kinds[1:]:
            for line, place, reached in counts[kind]:
                if line in unreachable:
                    continue
                totals[kind][1] += 1
                totals[kind][0] += reached
                if not reached:
                    missed.append(f"  {path}:{place}")

    print("\n".join(runs))
    print(f"== Coverage of the tool's own code, {len(files)} files "
          f"(line by line: {os.path.join(options.build, 'coverage', 'index.html')})")
    for kind, (covered, count) in totals.items():
        share = 100.0 * covered / count if count else 100.0
        print(f"{kind:<11} {covered:>4} of {count:>4}  {share:6.2f} %")
    print(f"== {len(marked)} {'line' if len(marked) == 1 else 'lines'} marked unreachable, "
          "left out of the figures:")
    print("\n".join(marked))
    if running:
        print(f"== {len(running)} marked {'line runs' if len(running) == 1 else 'lines run'}:")
        print("\n".join(running))
    if missed:
        print(f"== {len(missed)} places no test reaches:")
        print("\n".join(missed))
    return 1 if missed or running else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reset", action="store_true")
    parser.add_argument("--build", required=True)
    parser.add_argument("--sources")
    parser.add_argument("--profdata")
    parser.add_argument("--cov")
    parser.add_argument("--gcov")
    parser.add_argument("objects", nargs="*")
    options = parser.parse_args()
    options.build = os.path.realpath(options.build)
    if options.reset:
        return reset(options.build)
    if not options.sources or not (options.gcov or (options.cov and options.profdata
                                                    and options.objects)):
        parser.error("give --sources, and --gcov or --profdata, --cov and the objects")
    options.sources = os.path.realpath(options.sources)
    os.makedirs(os.path.join(options.build, "coverage"), exist_ok=True)
    files, runs = gcov_counts(options) if options.gcov else clang_counts(options)
    return report(options, files, runs)


if __name__ == "__main__":
    sys.exit(main())
