#!/usr/bin/env python3
"""Checks that the documents name every way the project is built and checked,
so that a preset, a label, a suite or a package added to the build cannot be
missing from them:

- the developer's guide names every workflow preset of CMakePresets.json,
  and the tests' page (tests/README.md) every CTest label the CMake files
  give a test and every black-box suite (tests/blackbox/test_<name>.py, the
  test blackbox_<name>);
- tools/install-needs knows the configure preset of every workflow;
- the README gives the command that makes every package, and for each
  package row its file's name on x86-64 and how a user installs or unpacks
  it, as the build read the rows for x86-64 into ROWS.

    documentation.py SOURCE_DIR ROWS

Exit status 0 when all are named, 1 with each one missing on its own line.
"""

import glob
import json
import os
import re
import subprocess
import sys


def workflow_presets(root):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as presets:
        return [preset["name"] for preset in json.load(presets)["workflowPresets"]]


def configure_presets_of_workflows(root):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as presets:
        return sorted({step["name"] for preset in json.load(presets)["workflowPresets"]
                       for step in preset["steps"] if step["type"] == "configure"})


def has_needs(root, preset):
    """Whether tools/install-needs knows what the preset needs."""
    return subprocess.run(["bash", os.path.join(root, "tools", "install-needs"), "--print",
                           preset], capture_output=True, timeout=60).returncode == 0


def packages_on_x86_64(rows_file):
    """(file name, how it is installed) of each package row, on x86-64."""
    with open(rows_file, encoding="utf-8") as rows:
        return [(row["file"], row["install"]) for row in json.load(rows)["packages"]]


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
    root, rows_file = sys.argv[1:3]
    with open(os.path.join(root, "doc", "development.md"), encoding="utf-8") as guide_file:
        guide = guide_file.read()
    with open(os.path.join(root, "tests", "README.md"), encoding="utf-8") as tests_file:
        tests_page = tests_file.read()
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme_file:
        readme = readme_file.read()
    named = set(re.findall(r"`([^`\s]+)`", guide))
    named_for_tests = set(re.findall(r"`([^`\s]+)`", tests_page))

    missing = [f"doc/development.md names no workflow preset `{name}`"
               for name in workflow_presets(root) if name not in named]
    missing += [f"tests/README.md names no label `{label}`"
                for label in labels(root) if label not in named_for_tests]
    missing += [f"tests/README.md names no suite `{suite}`"
                for suite in suites(root) if suite not in named_for_tests]
    missing += [f"tools/install-needs knows no preset {name}"
                for name in configure_presets_of_workflows(root) if not has_needs(root, name)]
    if "cmake --workflow --preset packages" not in readme:
        missing.append("README.md gives no `cmake --workflow --preset packages`")
    for file, install in packages_on_x86_64(rows_file):
        missing += [f"README.md does not say `{text}`" for text in (file, install)
                    if f"`{text}`" not in readme and text not in readme]
    for line in missing:
        print("FAIL", line)
    if not missing:
        print(f"the guide names {len(workflow_presets(root))} workflow presets, the tests' "
              f"page {len(labels(root))} labels and {len(suites(root))} suites; the README "
              "every package")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
