#!/usr/bin/env python3
"""Checks what `cmake --install` of a build puts into an empty prefix: the
files of its package row (the .tar.gz's on Linux, the .zip's on Windows),
as release/Packages.cmake read it into ROWS, without their folder, and
nothing else; each as its source has it; and a korvelix that writes the
list for `korvelix WAN 3` byte for byte.

    install_tree.py --cmake CMAKE --build-dir DIR --rows ROWS --row FORMAT [--runner "WORD ..."]

--runner runs the installed program (a cross build's emulator, Wine), as
shell words.
"""

import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile

SOURCES = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCES, "tests", "blackbox"))
from harness import Started, differences, listing  # noqa: E402

SOURCE_OF = {"manual page": "doc/korvelix.1", "readme": "README.md", "licence": "LICENSE"}


def files_under(prefix):
    found = []
    for folder, _, files in os.walk(prefix):
        found += [os.path.relpath(os.path.join(folder, name), prefix) for name in files]
    return sorted(found)


def run_failures(runner, prefix, program):
    """`korvelix WAN 3` run from the install: the list, and nothing else."""
    with Started(argv=shlex.split(runner) + [os.path.join(prefix, program), "WAN", "3"],
                 shown=f"{program} WAN 3", stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE) as started:
        got = (*started.communicate(), started.wait())
    return [f"{program} WAN 3: {account}"
            for account in differences(got, (listing(b"WAN", 3), b"", 0))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--rows", required=True)
    parser.add_argument("--row", required=True)
    parser.add_argument("--runner", default="")
    options = parser.parse_args()
    with open(options.rows, encoding="utf-8") as rows:
        row = next(row for row in json.load(rows)["packages"] if row["format"] == options.row)
    holds = {path.removeprefix(row["folder"] + "/"): kind for path, kind in row["holds"].items()}

    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([options.cmake, "--install", options.build_dir, "--prefix", prefix],
                       stdout=subprocess.DEVNULL, check=True, timeout=120)
        installed = files_under(prefix)
        print("installed:", " ".join(installed))
        if installed != sorted(holds):
            failures.append("expected exactly: " + " ".join(sorted(holds)))
        for path, kind in holds.items():
            if kind in SOURCE_OF and os.path.isfile(os.path.join(prefix, path)):
                with open(os.path.join(prefix, path), "rb") as got, \
                        open(os.path.join(SOURCES, SOURCE_OF[kind]), "rb") as source:
                    if got.read() != source.read():
                        failures.append(f"the installed {path} differs from {SOURCE_OF[kind]}")
        program = next(path for path, kind in holds.items() if kind == "program")
        if program in installed:
            failures += run_failures(options.runner, prefix, program)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
