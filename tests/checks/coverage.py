#!/usr/bin/env python3
"""The Linux coverage build's last test: merges the counts that every process
of the tests wrote, and reports, by llvm-cov, the coverage of the tool's own
code (generator/, runtime/ and main.cpp, not their tests, their printers or
the scripted platform): lines, branches, and conditions by MC/DC, each a
figure, then every place that no test reaches.

A condition that no run can reach (a second name of the same errno, say)
stands on a line of its own that ends in `// unreachable: REASON`. The
figures leave out such lines, with their branches and conditions, and the
report lists them. The test fails unless every figure is 100 %.

    coverage.py --build DIR --sources DIR --profdata LLVM_PROFDATA --cov LLVM_COV OBJECT...

The line-by-line view is written to DIR/coverage/index.html.
"""

import argparse
import glob
import json
import os
import re
import subprocess
import sys

PRODUCT = re.compile(r"^(generator|runtime)/[^/]+\.(cpp|h)$|^main\.cpp$")
NOT_PRODUCT = re.compile(r"_test\.cpp$|/test_printers\.h$|/platform_scripted\.(cpp|h)$")
MARK = re.compile(r"//\s*unreachable:\s*(.*?)\s*$")
# llvm-cov's kinds of branch region: a plain branch, and a condition of a
# decision that MC/DC measures.
BRANCH, CONDITION = 4, 6


def llvm_cov(options, *arguments):
    objects = [options.objects[0]] + [f"-object={path}" for path in options.objects[1:]]
    return subprocess.run([options.cov, *arguments, *objects, f"-instr-profile={options.merged}"],
                          capture_output=True, text=True, check=True, timeout=600).stdout


def merge(options):
    """Merges every process's counts; those cut short (a run under a file
    size limit, say) are left out, and counted."""
    profiles = sorted(glob.glob(os.path.join(options.build, "profiles", "*.profraw")))
    if not profiles:
        sys.exit(f"no counts in {options.build}/profiles: no test ran the coverage build")
    done = subprocess.run([options.profdata, "merge", "-sparse", "-failure-mode=all",
                           f"-o={options.merged}", *profiles], capture_output=True, text=True,
                          timeout=600)
    if done.returncode != 0:
        sys.exit(f"llvm-profdata merge failed: {done.stderr}")
    spoiled = done.stderr.count("warning:")
    print(f"== The counts of {len(profiles) - spoiled} processes merged, "
          f"{spoiled} left out (cut short)")


def product_files(options, export):
    """{path relative to the sources: the file's JSON entry}."""
    files = {}
    for entry in export["data"][0]["files"]:
        path = os.path.relpath(entry["filename"], options.sources)
        if PRODUCT.match(path) and not NOT_PRODUCT.search(path):
            files[path] = entry
    return files


def marks(options, path):
    """{line number: reason} of the lines marked unreachable."""
    with open(os.path.join(options.sources, path), encoding="utf-8") as source:
        return {number: MARK.search(line)[1] for number, line in enumerate(source, 1)
                if MARK.search(line)}


def executed_lines(lcov, path, sources):
    """{line: count} from llvm-cov's lcov form, for one file."""
    lines, current = {}, None
    for line in lcov.splitlines():
        if line.startswith("SF:"):
            current = os.path.relpath(line[3:], sources)
        elif line.startswith("DA:") and current == path:
            number, count = line[3:].split(",")[:2]
            lines[int(number)] = lines.get(int(number), 0) + int(count)
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--profdata", required=True)
    parser.add_argument("--cov", required=True)
    parser.add_argument("objects", nargs="+")
    options = parser.parse_args()
    options.sources = os.path.realpath(options.sources)
    os.makedirs(os.path.join(options.build, "coverage"), exist_ok=True)
    options.merged = os.path.join(options.build, "coverage", "merged.profdata")

    merge(options)
    export = json.loads(llvm_cov(options, "export", "-format=text"))
    lcov = llvm_cov(options, "export", "-format=lcov")
    files = product_files(options, export)

    totals = {"lines": [0, 0], "branches": [0, 0], "conditions": [0, 0]}
    missed, marked = [], []
    for path, entry in sorted(files.items()):
        unreachable = marks(options, path)
        marked += [f"  {path}:{number}: {reason}" for number, reason in unreachable.items()]
        for number, count in sorted(executed_lines(lcov, path, options.sources).items()):
            if number in unreachable:
                continue
            totals["lines"][1] += 1
            totals["lines"][0] += count > 0
            if not count:
                missed.append(f"  {path}:{number}: line never run")
        # A branch of no width is one inside a macro's expansion (FD_ZERO's
        # loop, say): the C library's, not the tool's.
        branches = [branch for branch in entry["branches"] if branch[8] in (BRANCH, CONDITION)
                    and branch[:2] != branch[2:4]]
        for branch in branches:
            line, column, true, false = branch[0], branch[1], branch[4], branch[5]
            if line in unreachable:
                continue
            for taken, way in ((true, "true"), (false, "false")):
                totals["branches"][1] += 1
                totals["branches"][0] += taken > 0
                if not taken:
                    missed.append(f"  {path}:{line}:{column}: branch never {way}")
        for record in entry["mcdc_records"]:
            start, end, covered = (record[0], record[1]), (record[2], record[3]), record[6]
            conditions = sorted((b[0], b[1]) for b in branches if b[8] == CONDITION
                                and start <= (b[0], b[1]) <= end)
            if len(conditions) != len(covered):
                sys.exit(f"{path}:{start[0]}: {len(covered)} conditions in the decision, "
                         f"{len(conditions)} found")
            for (line, column), shown in zip(conditions, covered):
                if line in unreachable:
                    continue
                totals["conditions"][1] += 1
                totals["conditions"][0] += bool(shown)
                if not shown:
                    missed.append(f"  {path}:{line}:{column}: condition never shown to decide "
                                  f"alone (MC/DC)")

    print(f"== Coverage of the tool's own code, {len(files)} files "
          f"(line by line: {options.build}/coverage/index.html)")
    for kind, (covered, count) in totals.items():
        share = 100.0 * covered / count if count else 100.0
        print(f"{kind:<11} {covered:>4} of {count:>4}  {share:6.2f} %")
    print(f"== {len(marked)} {'line' if len(marked) == 1 else 'lines'} marked unreachable, "
          "left out of the figures:")
    print("\n".join(marked))
    subprocess.run([options.cov, "show", "-format=html", "-show-mcdc", "-show-branches=count",
                    f"-output-dir={os.path.join(options.build, 'coverage')}",
                    options.objects[0], *[f"-object={o}" for o in options.objects[1:]],
                    f"-instr-profile={options.merged}", *[os.path.join(options.sources, p)
                                                         for p in files]],
                   capture_output=True, check=True, timeout=600)
    if missed:
        print(f"== {len(missed)} places no test reaches:")
        print("\n".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
