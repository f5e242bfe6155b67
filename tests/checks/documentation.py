#!/usr/bin/env python3
"""Checks that the documents name every way the project is built and checked,
so that a preset, a label or a suite added to the build cannot be missing
from them:

- the developer's guide names every workflow preset of CMakePresets.json,
  every CTest label the CMake files give a test, and every black-box suite
  (tests/blackbox/test_<name>.py, the test blackbox_<name>);
- the README gives the command of every preset that makes a package.

    documentation.py SOURCE_DIR

Exit status 0 when all are named, 1 with each one missing on its own line.
"""

import glob
import json
import os
import re
import sys


def workflow_presets(root):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as presets:
        return [preset["name"] for preset in json.load(presets)["workflowPresets"]]


def labels(root):
    """Every label that a LABELS property of the CMake files gives."""
    found = set()
    for path in glob.glob(os.path.join(root, "**", "CMakeLists.txt"), recursive=True) + \
            glob.glob(os.path.join(root, "**", "*.cmake"), recursive=True):
        if os.path.relpath(path, root).startswith("build"):
            continue
        with open(path, encoding="utf-8") as cmake:
            for value in re.findall(r"\bLABELS\s+(\"[^\"]*\"|[^\s)]+)", cmake.read()):
                found.update(label for label in value.strip('"').split(";") if label)
    return sorted(found)


def suites(root):
    return sorted(f"blackbox_{name}" for name in
                  (os.path.basename(path)[len("test_"):-len(".py")]
                   for path in glob.glob(os.path.join(root, "tests", "blackbox", "test_*.py"))))


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "doc", "development.md"), encoding="utf-8") as guide_file:
        guide = guide_file.read()
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme_file:
        readme = readme_file.read()
    named = set(re.findall(r"`([^`\s]+)`", guide))

    missing = [f"doc/development.md names no workflow preset `{name}`"
               for name in workflow_presets(root) if name not in named]
    missing += [f"doc/development.md names no label `{label}`"
                for label in labels(root) if label not in named]
    missing += [f"doc/development.md names no suite `{suite}`"
                for suite in suites(root) if suite not in named]
    missing += [f"README.md gives no `cmake --workflow --preset {name}`"
                for name in workflow_presets(root) if name.startswith("packages-")
                and not re.search(rf"cmake --workflow --preset {re.escape(name)}(?![\w-])", readme)]
    for line in missing:
        print("FAIL", line)
    if not missing:
        print(f"the guide names {len(workflow_presets(root))} workflow presets, "
              f"{len(labels(root))} labels and {len(suites(root))} suites; the README every "
              "package preset's command")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
