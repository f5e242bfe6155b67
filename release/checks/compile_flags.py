#!/usr/bin/env python3
"""Checks that every source of the project in a build's compile commands is
compiled with the hardening flags: for each flag given, the last option of
its family on the command line must be that flag, so that a later
-fno-stack-protector, -U_FORTIFY_SOURCE or -D_FORTIFY_SOURCE=0 counts as
missing. -D_FORTIFY_SOURCE needs optimisation, so with it the last -O must
not be -O0 (or none). The tool's own sources, main.cpp among them, must be
there.

    compile_flags.py COMPILE_COMMANDS SOURCE_DIR FLAG...
"""

import json
import os
import re
import shlex
import sys

# The options that override each other, by the flag that is wanted.
FAMILIES = [
    (re.compile(r"-f(no-)?(pie|PIE|pic|PIC)$"), {"-fPIE", "-fpie"}),
    (re.compile(r"-f(no-)?stack-protector(-all|-strong|-explicit)?$"), {"-fstack-protector-strong"}),
    (re.compile(r"-f(no-)?stack-clash-protection$"), {"-fstack-clash-protection"}),
    (re.compile(r"-f(no-)?cf-protection(=.*)?$"), {"-fcf-protection", "-fcf-protection=full"}),
    (re.compile(r"-[DU]_FORTIFY_SOURCE(=.*)?$"), {"-D_FORTIFY_SOURCE=2"}),
]
OPTIMISATION = re.compile(r"-O.*$")


def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def problems(words, wanted):
    found = []
    for flag in wanted:
        family = next((pattern for pattern, accepted in FAMILIES if flag in accepted), None)
        if family is None:
            found.append(f"{flag}: not a flag this check knows")
            continue
        last = next((word for word in reversed(words) if family.match(word)), None)
        if last != flag:
            found.append(f"{flag} missing" if last is None else f"{flag} overridden by {last}")
    if "-D_FORTIFY_SOURCE=2" in wanted:
        level = next((word for word in reversed(words) if OPTIMISATION.match(word)), "-O0")
        if level == "-O0":
            found.append("-D_FORTIFY_SOURCE=2 without optimisation")
    return found


def main():
    commands_file, root, *wanted = sys.argv[1:]
    root = os.path.realpath(root)
    with open(commands_file) as commands:
        entries = json.load(commands)
    own = []
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if path.startswith(root + os.sep):
            own.append((os.path.relpath(path, root), arguments(entry)))
    status = 0
    for path, words in sorted(own):
        for problem in problems(words, wanted):
            print(f"FAIL {path}: {problem}")
            status = 1
    names = {path for path, _ in own}
    if "main.cpp" not in names or not any(name.startswith("generator/") for name in names):
        print(f"FAIL {commands_file} lacks the tool's own sources")
        status = 1
    if status == 0:
        print(f"{len(own)} sources, each compiled with " + " ".join(wanted))
    return status


if __name__ == "__main__":
    sys.exit(main())
