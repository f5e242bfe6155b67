#!/usr/bin/env python3
"""Checks what `cmake --install` of a build puts into an empty prefix: exactly
the expected files, the manual page as it stands in the sources, and a
korvelix that writes the list for `korvelix WAN 3` byte for byte.

    install_tree.py --cmake CMAKE --build-dir DIR --program PATH [--page SRC]
                    [--runner "COMMAND ..."] FILE...

PATH and FILE are relative to the prefix; --page names the source of the
installed share/man/man1/korvelix.1; --runner runs the installed program
(a cross build's emulator).
"""

import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

from packages import run_wan_3

INSTALLED_PAGE = "share/man/man1/korvelix.1"


def files_under(prefix):
    found = []
    for folder, _, files in os.walk(prefix):
        found += [os.path.relpath(os.path.join(folder, name), prefix) for name in files]
    return sorted(found)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--page")
    parser.add_argument("--runner", default="")
    parser.add_argument("files", nargs="+")
    options = parser.parse_args()

    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([options.cmake, "--install", options.build_dir, "--prefix", prefix],
                       stdout=subprocess.DEVNULL, check=True)
        installed = files_under(prefix)
        print("installed:", " ".join(installed))
        if installed != sorted(options.files):
            failures.append("expected exactly: " + " ".join(sorted(options.files)))
        if options.page and not filecmp.cmp(options.page, os.path.join(prefix, INSTALLED_PAGE),
                                            shallow=False):
            failures.append(f"the installed {INSTALLED_PAGE} differs from {options.page}")
        failure = run_wan_3(os.path.join(prefix, options.program), options.runner)
        if failure:
            failures.append(failure)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
