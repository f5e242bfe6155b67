#!/usr/bin/env python3
"""Checks that an analysis build compiles every C and C++ source it is meant
to, so that clang-tidy, which runs as each one compiles, and cppcheck, which
reads the same compile commands, leave none out.

    analysed_sources.py COMPILE_COMMANDS SOURCE_DIR (--only | --except) REGEX

The Linux analysis build compiles every source but the Windows platform's
(--except), the Windows one those (--only).
"""

import argparse
import json
import os
import re
import sys

from source_files import source_files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("compile_commands")
    parser.add_argument("root")
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--only", type=re.compile)
    which.add_argument("--except", dest="excluded", type=re.compile)
    options = parser.parse_args()

    with open(options.compile_commands) as commands:
        compiled = {os.path.realpath(os.path.join(entry["directory"], entry["file"]))
                    for entry in json.load(commands)}
    expected = [path for path in source_files(options.root, (".c", ".cpp"))
                if (options.only.search(path) if options.only
                    else not options.excluded.search(path))]
    missing = [path for path in expected
               if os.path.realpath(os.path.join(options.root, path)) not in compiled]
    print(f"{len(expected) - len(missing)} of {len(expected)} sources compiled in this build")
    for path in missing:
        print(f"not compiled, so not analysed: {path}")
    return 1 if missing or not expected else 0


if __name__ == "__main__":
    sys.exit(main())
