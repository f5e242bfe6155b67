"""Checks that the manual page and the README say what the built korvelix
does.

Run as `python3 test_documents.py KORVELIX PAGE README [unittest args]`.

- Every shell session shown in the page (a literal display whose first line
  begins with "$ ") or in the README (a fenced code block whose first line
  does) is run with sh in an empty directory, and what it shows must be
  what the terminal gets, standard output and standard error together, the
  CRs of the line ends left out as a terminal does.
- The lines of each command-line error must stand in the page as one
  literal display.
- The default name and count, where the README and the page state them,
  must be those of the tool's run without arguments.

The page's list of run-time error numbers is checked against the platform's
own by its unit test (runtime/platform_posix_test.cpp).
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

# The black-box tests' harness: the runs, the traced runs and the tables.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "blackbox"))
from harness import COMMAND_LINE_ERROR, RUNNER, TARGET, Started, TestCase, check_table, main, run

PAGE = sys.argv[2] if len(sys.argv) > 2 else ""
README = sys.argv[3] if len(sys.argv) > 3 else ""

# The roff escapes that the page uses inside its literal displays.
ESCAPES = {r"\(aq": "'", r"\-": "-", r"\e": "\\", r"\&": "", r"\~": " "}
ESCAPE = re.compile(r"\\(\(..|.)")


def unescape(line):
    def one(match):
        if match.group(0) not in ESCAPES:
            raise ValueError(f"escape {match.group(0)} in a literal display: {line!r}")
        return ESCAPES[match.group(0)]
    return ESCAPE.sub(one, line)


def read_page():
    """The page's source lines, and its literal displays as
    (section, [lines]) in the order they stand."""
    with open(PAGE, encoding="utf-8") as page:
        source = page.read().splitlines()
    displays, section, display = [], None, None
    for line in source:
        if line.startswith(".Sh "):
            section = line[4:]
        elif line.startswith(".Bd -literal"):
            display = []
        elif line == ".Ed" and display is not None:
            displays.append((section, display))
            display = None
        elif display is not None:
            display.append(unescape(line))
    return source, displays


SOURCE, DISPLAYS = read_page() if PAGE else ([], [])


def readme_blocks():
    """The README's fenced code blocks, each as its lines."""
    if not README:
        return []
    with open(README, encoding="utf-8") as readme:
        text = readme.read()
    return [block.split("\n") for block in re.findall(r"^```[a-z]*\n(.*?)\n```$", text, re.M | re.S)]


def sessions(displays):
    """Each shell session among the displays: [(command, [lines it shows])]."""
    for lines in displays:
        if not lines or not lines[0].startswith("$ "):
            continue
        session = []
        for line in lines:
            if line.startswith("$ "):
                session.append((line[2:], []))
            else:
                session[-1][1].append(line)
        yield session


def run_in_shell(command, directory):
    bin_dir = os.path.join(directory, ".bin")
    os.makedirs(bin_dir, exist_ok=True)
    link = os.path.join(bin_dir, "korvelix")
    if not os.path.exists(link):
        if RUNNER:
            # The shell finds a korvelix that runs the target under its
            # emulator, as the suites do.
            with open(link, "w") as script:
                script.write("#!/bin/sh\nexec %s \"$@\"\n" % shlex.join(RUNNER + [TARGET]))
            os.chmod(link, 0o755)
        else:
            os.symlink(TARGET, link)
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    with Started(argv=["sh", "-c", command], shown=f"sh -c {shlex.quote(command)}", cwd=directory,
                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT) as started:
        stdout, _ = started.communicate()
        started.wait()
        return stdout


class ShownSessions(TestCase):
    def test_there_are_sessions_to_check(self):
        # Documents whose displays lost their "$ " would pass everything below.
        self.assertGreaterEqual(len(list(sessions(lines for _, lines in DISPLAYS))), 5)
        self.assertGreaterEqual(len(list(sessions(readme_blocks()))), 2)

    def check_sessions(self, displays):
        for session in sessions(displays):
            with tempfile.TemporaryDirectory() as directory:
                def check(command, shown):
                    got = run_in_shell(command, directory).replace(b"\r", b"")
                    self.assertEqual(got.decode("utf-8").removesuffix("\n"), "\n".join(shown))

                check_table(self, session, check)

    def test_each_session_of_the_page_shows_what_the_terminal_gets(self):
        self.check_sessions(lines for _, lines in DISPLAYS)

    def test_each_session_of_the_readme_shows_what_the_terminal_gets(self):
        self.check_sessions(readme_blocks())


class CommandLineErrors(TestCase):
    def test_each_error_stands_in_the_page(self):
        shown = [lines for section, lines in DISPLAYS if section == "DIAGNOSTICS"]

        def check(args):
            stdout, _, status = run(args)
            self.assertEqual(status, COMMAND_LINE_ERROR)
            text = stdout.decode("ascii")
            self.assertTrue(text.endswith("\r\n"), text)
            self.assertIn(text.removesuffix("\r\n").split("\r\n"), shown)

        check_table(self, [(["a", "b", "c"],), (["5", "6"],), (["a", "b"],)], check)


# Where each document states the defaults: the name the list is for and the
# number of its statements without arguments.
DEFAULTS_STATED = [
    ("README", r"Without a name the list is for `([^`]+)`; without a number it holds (\d+) "
               r"statements"),
    ("PAGE", r"Without an interface name the list is for \.Li (\S+) ; without a number it "
             r"holds (\d+) statements"),
]


class Defaults(TestCase):
    def test_each_document_states_the_defaults_of_the_tool(self):
        stdout, _, _ = run([])
        comment = re.match(rb"; Creating (\d+) filters for interface (\S+)\r\n", stdout)
        self.assertTrue(comment, f"no comment line first: {stdout[:80]!r}")
        count, name = comment.group(1).decode(), comment.group(2).decode()

        def check(document, pattern):
            with open(globals()[document], encoding="utf-8") as file:
                text = " ".join(file.read().split())
            stated = re.search(pattern, text)
            self.assertTrue(stated, f"{globals()[document]} no longer states the defaults as "
                                    f"/{pattern}/")
            self.assertEqual(stated.groups(), (name, count),
                             f"{globals()[document]} states the defaults as name {stated[1]}, "
                             f"count {stated[2]}; the tool without arguments writes the list for "
                             f"{name} with {count} statements")

        check_table(self, DEFAULTS_STATED, check)


if __name__ == "__main__":
    main("MANUAL_PAGE", "README")
