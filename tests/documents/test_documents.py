"""Checks that the manual page and the README say what the built korvelix
does, taking what they say from the documents alone and what the tool does
from its runs: this check holds no text of its own that it compares.

Run as `python3 test_documents.py KORVELIX PAGE README [unittest args]`.

- Every shell session shown in the page (a literal display whose first line
  begins with "$ ") or in the README (a fenced code block whose first line
  does) is run with sh in an empty directory, and what it shows must be
  what the terminal gets, standard output and standard error together, the
  CRs of the line ends left out as a terminal does.
- The page's OUTPUT section gives the comment line and the statement line
  with N, NAME and M for the count, the name and the number: the lines of a
  run must have those forms, and the length it states for a run without
  arguments must be that run's.
- The lines of each command-line error must stand in the page's
  DIAGNOSTICS as one literal display, and the run must end with the status
  that its EXIT STATUS gives a command-line error.
- The default name and count, where the README and the page state them,
  must give the list of the run without arguments.

A failure names the document and the line where the stale text stands, and
shows what the tool writes. The page's list of run-time error numbers is
checked against the platform's own by its unit test
(runtime/platform_posix_test.cpp).
"""

import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile

# The black-box tests' harness: the runs, the tables and their accounts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "blackbox"))
from harness import (ROOT, RUNNER, TARGET, Started, TestCase, check_table, failure, main,  # noqa
                     run, shown)

PAGE = sys.argv[2] if len(sys.argv) > 2 else ""
README = sys.argv[3] if len(sys.argv) > 3 else ""

# The roff escapes that the page uses inside its literal displays.
ESCAPES = {r"\(aq": "'", r"\-": "-", r"\e": "\\", r"\&": "", r"\~": " "}
ESCAPE = re.compile(r"\\(\(..|.)")


def where(document, line):
    """"path:line" of a document, the path from the project's folder."""
    return f"{os.path.relpath(document, ROOT)}:{line}"


def unescape(line):
    def one(match):
        if match.group(0) not in ESCAPES:
            raise ValueError(f"escape {match.group(0)} in a literal display: {line!r}")
        return ESCAPES[match.group(0)]
    return ESCAPE.sub(one, line)


def read_page():
    """The page's source lines, and its literal displays as (section,
    [(line number, text)]) in the order they stand."""
    with open(PAGE, encoding="utf-8") as page:
        source = page.read().splitlines()
    displays, section, display = [], None, None
    for number, line in enumerate(source, 1):
        if line.startswith(".Sh "):
            section = line[4:]
        elif line.startswith(".Bd -literal"):
            display = []
        elif line == ".Ed" and display is not None:
            displays.append((section, display))
            display = None
        elif display is not None:
            display.append((number, unescape(line)))
    return source, displays


SOURCE, DISPLAYS = read_page() if PAGE else ([], [])


def readme_blocks():
    """The README's fenced code blocks, each as its [(line number, text)]."""
    if not README:
        return []
    with open(README, encoding="utf-8") as readme:
        text = readme.read()
    blocks = []
    for match in re.finditer(r"^```[a-z]*\n(.*?)\n```$", text, re.M | re.S):
        first = text.count("\n", 0, match.start(1)) + 1
        blocks.append(list(enumerate(match.group(1).split("\n"), first)))
    return blocks


def sessions(displays):
    """Each shell session among the displays: [(line number, command, [(line
    number, line it shows)])]."""
    for lines in displays:
        if not lines or not lines[0][1].startswith("$ "):
            continue
        session = []
        for number, line in lines:
            if line.startswith("$ "):
                session.append((number, line[2:], []))
            else:
                session[-1][2].append((number, line))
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


def stale(test, document, number, says, does):
    """The failure for a document whose line `number` says `says` where the
    tool does `does`: the document is stale, unless the tool is wrong (the
    black-box suites tell)."""
    failed = failure(test, f"{where(document, number)}: the document shows {says}\n"
                           f"    where the tool writes {does}",
                     f"{where(document, number)}: the document shows {says[:70]}")
    failed.placed = False
    return failed


class ShownSessions(TestCase):
    def test_there_are_sessions_to_check(self):
        # Documents whose displays lost their "$ " would pass everything below.
        self.assertGreaterEqual(len(list(sessions(lines for _, lines in DISPLAYS))), 5)
        self.assertGreaterEqual(len(list(sessions(readme_blocks()))), 2)

    def check_sessions(self, document, displays):
        rows, places = [], []
        for session in sessions(displays):
            directory = tempfile.TemporaryDirectory()
            self.addCleanup(directory.cleanup)
            for number, command, lines in session:
                rows.append((command, number, lines, directory.name))
                places.append(where(document, number))

        def check(command, number, lines, directory):
            got = run_in_shell(command, directory).replace(b"\r", b"")
            got = got.decode("utf-8", "backslashreplace").removesuffix("\n").split("\n")
            if got == [""] and not lines:
                return
            shows = [line for _, line in lines]
            for k, line in enumerate(got):
                if k >= len(shows) or shows[k] != line:
                    at = lines[k][0] if k < len(lines) else (lines[-1][0] if lines else number)
                    raise stale(self, document, at, repr(shows[k]) if k < len(shows)
                                else f"no line {k + 1} after `{command}`",
                                f"{line!r} (line {k + 1} of `{command}`)")
            if len(shows) > len(got):
                raise stale(self, document, lines[len(got)][0], repr(shows[len(got)]),
                            f"only {len(got)} lines for `{command}`")

        check_table(self, rows, check, where=places)

    def test_each_session_of_the_page_shows_what_the_terminal_gets(self):
        self.check_sessions(PAGE, (lines for _, lines in DISPLAYS))

    def test_each_session_of_the_readme_shows_what_the_terminal_gets(self):
        self.check_sessions(README, readme_blocks())


def form(template):
    """A line of the page's OUTPUT as a pattern: N and M stand for numbers,
    NAME for a name."""
    parts = re.split(r"\b(N|M|NAME)\b", template)
    return re.compile("".join({"N": r"\d+", "M": r"\d+", "NAME": r".+"}.get(part, re.escape(part))
                              for part in parts))


class Output(TestCase):
    def test_the_lines_have_the_forms_the_page_gives(self):
        shown_lines = [lines for section, lines in DISPLAYS
                       if section == "OUTPUT" and lines and not lines[0][1].startswith("$ ")]
        self.assertEqual(len(shown_lines), 2, f"{PAGE}: OUTPUT no longer shows the comment "
                                              "line and the statement line alone")
        (comment_at, comment), = shown_lines[0]
        (statement_at, statement), = shown_lines[1]
        stdout, _, _ = run(["wan", "3"])
        written = stdout.decode("utf-8", "backslashreplace").split("\r\n")[:-1]

        def check(number, template, line):
            if not form(template).fullmatch(line):
                raise stale(self, PAGE, number, repr(template),
                            f"{line!r} for `korvelix wan 3`")

        check_table(self, [(comment_at, comment, written[0])] +
                    [(statement_at, statement, line) for line in written[1:]], check,
                    where=[where(PAGE, comment_at)] + [where(PAGE, statement_at)] * 3)

    def test_the_page_states_the_length_of_the_default_list(self):
        stated = [(number, match) for number, line in enumerate(SOURCE, 1) for match in
                  [re.search(r"Without arguments the list has (\d+) lines and ([\d,]+) bytes", line)]
                  if match]
        self.assertEqual(len(stated), 1, f"{PAGE} no longer states the default list's length")
        (number, match), = stated
        stdout, _, _ = run([])
        written = (str(stdout.count(b"\n")), f"{len(stdout):,}")
        if match.group(1, 2) != written:
            raise stale(self, PAGE, number, repr(match.group(0)),
                        f"{written[0]} lines and {written[1]} bytes without arguments")


def exit_status_of_a_command_line_error():
    """The status that the page's EXIT STATUS gives a command-line error, and
    the line where it stands."""
    section = None
    for number, line in enumerate(SOURCE, 1):
        if line.startswith(".Sh "):
            section = line[4:]
        elif (section == "EXIT STATUS" and line.startswith(".It ") and number < len(SOURCE)
              and SOURCE[number].startswith("A command-line error")):
            return int(line[4:]), number
    return None, None


class CommandLineErrors(TestCase):
    def test_each_error_stands_in_the_page(self):
        shown_displays = [lines for section, lines in DISPLAYS if section == "DIAGNOSTICS"]
        status, status_at = exit_status_of_a_command_line_error()
        self.assertIsNotNone(status, f"{PAGE}: EXIT STATUS no longer gives a command-line "
                                     "error its status")

        def check(args):
            stdout, _, code = run(args)
            command = shlex.join(["korvelix", *args])
            if code != status:
                raise stale(self, PAGE, status_at, f"status {status} for a command-line error",
                            f"status {code} for `{command}`")
            text = stdout.decode("ascii", "backslashreplace")
            self.assertTrue(text.endswith("\r\n"), f"`{command}` wrote {text!r}")
            lines = text.removesuffix("\r\n").split("\r\n")
            if lines not in [[line for _, line in shown] for shown in shown_displays]:
                nearest = max(shown_displays, key=lambda shown: difflib.SequenceMatcher(
                    None, "\n".join(line for _, line in shown), "\n".join(lines)).ratio())
                raise stale(self, PAGE, nearest[0][0],
                            f"{[line for _, line in nearest]!r} nearest in DIAGNOSTICS",
                            f"{lines!r} for `{command}`")

        check_table(self, [(["a", "b", "c"],), (["5", "6"],), (["a", "b"],)], check,
                    where=[os.path.relpath(PAGE, ROOT)] * 3)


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
        # The list without arguments must be the list for the name and the
        # count each document states.
        default, _, _ = run([])

        def check(name, pattern):
            document = globals()[name]
            with open(document, encoding="utf-8") as file:
                text = file.read()
            # The sentence may be broken over lines anywhere it has a blank.
            stated = re.search(pattern.replace(" ", r"\s+"), text)
            self.assertTrue(stated, f"{document} no longer states the defaults as /{pattern}/")
            number = text.count("\n", 0, stated.start()) + 1
            stdout, _, _ = run(list(stated.groups()))
            if stdout != default:
                first = [shown(out.split(b"\r\n", 1)[0].decode("utf-8", "replace"), 60)
                         for out in (default, stdout)]
                raise stale(self, document, number, f"the name {stated[1]} and the count "
                            f"{stated[2]} as the defaults",
                            f"{first[0]} first without arguments, and {first[1]} for "
                            f"`korvelix {stated[1]} {stated[2]}`")

        check_table(self, DEFAULTS_STATED, check,
                    where=[os.path.relpath(globals()[name], ROOT) for name, _ in DEFAULTS_STATED])


if __name__ == "__main__":
    main("MANUAL_PAGE", "README")
