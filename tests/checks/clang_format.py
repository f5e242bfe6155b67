#!/usr/bin/env python3
"""Checks that every C++ source and header is formatted as .clang-format says.

    clang_format.py SOURCE_DIR

Exit status 0 when all are, 1 when one is not (clang-format shows where),
77 when clang-format is missing. `clang-format -i FILE` formats a file.
"""

import shutil
import subprocess
import sys

from source_files import source_files

SKIP = 77


def main():
    root = sys.argv[1]
    tool = shutil.which("clang-format")
    if not tool:
        print("skipped: needs clang-format (bash tools/install-needs --which clang-format names its package)")
        return SKIP
    files = source_files(root, (".cpp", ".h"))
    if not files:
        print(f"no C++ files under {root}")
        return 1
    version = subprocess.run([tool, "--version"], capture_output=True, text=True).stdout.strip()
    print(f"{version}: {len(files)} files")
    done = subprocess.run([tool, "--dry-run", "--Werror", *files], cwd=root, timeout=600)
    return 0 if done.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
