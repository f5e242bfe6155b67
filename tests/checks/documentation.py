#!/usr/bin/env python3
"""Checks that the documents name every way the project is built and checked,
so that a preset, a label, a suite or a package added to the build cannot be
missing from them:

- the developer's guide names every workflow preset of CMakePresets.json,
  with the command that installs what it needs, every CTest label the CMake
  files give a test, and every black-box suite (tests/blackbox/test_<name>.py,
  the test blackbox_<name>);
- tools/needs.txt has rows for the configure preset of every workflow;
- the README gives the command that makes every package, and for each row of
  cmake/packages.json its file's name on x86-64 and how a user installs or
  unpacks it;
- for each kind of change the guide tells of (a changed default, a new
  command-line error, a changed line of the list or of the help screen),
  its list names every file that states that thing today, and each file it
  names exists.

    documentation.py SOURCE_DIR

Exit status 0 when all are named, 1 with each one missing on its own line.
"""

import glob
import json
import os
import re
import sys

from source_files import source_files


def workflow_presets(root):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as presets:
        return [preset["name"] for preset in json.load(presets)["workflowPresets"]]


def configure_presets_of_workflows(root):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as presets:
        return sorted({step["name"] for preset in json.load(presets)["workflowPresets"]
                       for step in preset["steps"] if step["type"] == "configure"})


def presets_with_needs(root):
    """Every preset that a row of tools/needs.txt names, its groups expanded."""
    groups, named = {}, set()
    with open(os.path.join(root, "tools", "needs.txt"), encoding="utf-8") as needs:
        for line in needs:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0].startswith("@"):
                groups[words[0]] = words[1:]
                continue
            todo = words[3:]
            while todo:
                word = todo.pop()
                if word.startswith("@"):
                    todo += groups[word]
                else:
                    named.add(word)
    return named


def packages_on_x86_64(root):
    """(file name, how it is installed) of each package row, on x86-64."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as cmake:
        version = re.search(r"project\(korvelix VERSION (\d+)", cmake.read())[1]
    with open(os.path.join(root, "cmake", "packages.json"), encoding="utf-8") as rows:
        rows = json.load(rows)["packages"]
    found = []
    for row in rows:
        names = {"version": version, "release": row.get("release", ""),
                 "arch": "amd64" if row["format"] == "deb" else "x86_64"}
        file = re.sub(r"\{(\w+)\}", lambda m: names[m[1]], row["file"])
        found.append((file, row["install"].replace("{file}", file)))
    return found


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


# The errors, each by its name in the code, in the harness or by its text.
ERRORS = [r"tooManyParameters|TOO_MANY|Too many command line parameters",
          r"twoNumbers|TWO_NUMBERS|both are numbers", r"noNumber|NO_NUMBER|none are numbers"]

# Each kind of change: how the guide's paragraph that lists the files it
# touches begins, and what a file that states the thing today holds.
CHANGES = [
    ("A changed default", lambda text: re.search(r"\bLAN\b", text)),
    ("A new command-line error", lambda text: all(re.search(e, text) for e in ERRORS)),
    ("A changed line of the list", lambda text: "PERMIT OUT" in text),
    ("A changed line of the help screen", lambda text: "most extreme QIRO" in text),
]


def touched_files(root, guide):
    """What each list of the guide's "What a change touches" lacks, or
    names that is not there."""
    files = [path for path in source_files(root, ("",))
             if not path.startswith("fuzz/corpus/")
             and path not in ("doc/development.md", "tests/checks/documentation.py")]
    texts = {}
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as file:
            texts[path] = file.read()
    missing = []
    for start, states in CHANGES:
        paragraph = re.search(rf"^{re.escape(start)}\b.*?(?:\n\n|\Z)", guide, re.M | re.S)
        if not paragraph:
            missing.append(f"doc/development.md has no list that begins {start!r}")
            continue
        named = set(re.findall(r"`([\w.-]*[./][\w./-]*)`", paragraph[0]))
        missing += [f"doc/development.md's list {start!r} lacks {path}, which states it"
                    for path in files if states(texts[path]) and path not in named]
        missing += [f"doc/development.md's list {start!r} names {path}, which is not there"
                    for path in sorted(named) if not os.path.isfile(os.path.join(root, path))]
    return missing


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
    missing += [f"doc/development.md gives no `bash tools/install-needs {name}`"
                for name in workflow_presets(root)
                if not re.search(rf"tools/install-needs {re.escape(name)}(?![\w-])", guide)]
    missing += [f"tools/needs.txt has no row for the preset {name}"
                for name in configure_presets_of_workflows(root)
                if name not in presets_with_needs(root)]
    if "cmake --workflow --preset packages" not in readme:
        missing.append("README.md gives no `cmake --workflow --preset packages`")
    for file, install in packages_on_x86_64(root):
        missing += [f"README.md does not say `{text}`" for text in (file, install)
                    if f"`{text}`" not in readme and text not in readme]
    missing += touched_files(root, guide)
    for line in missing:
        print("FAIL", line)
    if not missing:
        print(f"the guide names {len(workflow_presets(root))} workflow presets with what "
              f"they need, {len(labels(root))} labels and {len(suites(root))} suites; the "
              "README every package")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
