"""What the tool must write and how it must end, stated here once each and
built from here, apart from the tool's code: the comment line, the statement
line, the defaults, the help screen, the command-line errors' lines, the
run-time error report, and the place number each write or reading reports.

The black-box suites and the performance checks take their expectations
from here; `stated_at` names the line of this file that states a line they
expected, so that a failure says which statement here a run contradicts.
"""

import ast
import os
import re

# The tool's exit statuses.
SUCCESS, COMMAND_LINE_ERROR, RUNTIME_ERROR = 0, 1, 2

CRLF = b"\r\n"

# The list: a comment line, then one statement a line, numbered upward.
COMMENT_LINE = b"; Creating %d filters for interface %s"
STATEMENT_LINE = b"FILTER %s PERMIT OUT * * *:%d"
FIRST_NUMBER = 1000

# The interface and the count of a run without arguments; a count above the
# most is lowered to it.
DEFAULT_NAME, DEFAULT_COUNT = b"LAN", 1000
MOST_STATEMENTS = 1000

# No text may exceed this many bytes: the command text, and the comment line.
TEXT_LIMIT = 32750

HELP_SCREEN_LINES = [
    b"KORVELIX version 20050213",
    b"",
    b"This is a tool to generate a large list of QIRO filters for testing.",
    b"The QIRO router supports a maximum of 1000 filters, which should be",
    b"more than enough for everything but the most extreme QIRO application.",
    b"",
    b"Everything is sent to the standard output and may be redirected to any",
    b"file you wish for including in your QIRO.CTL file.",
    b"",
    b"Syntax: KORVELIX [<interface>] [<number>]",
    b"",
    b" interface = This is the text name of the QIRO interface that the",
    b"             filter will use. Interface names must start with a",
    b"             letter, not a number. If no interface name is given,",
    b"             the name 'LAN' will be used.",
    b"",
    b" number    = This is the number of filter statements to create. A",
    b"             maximum of 1000 is allowed and is the default if no",
    b"             number is given.",
]
TOO_MANY_LINES = [b"Error: Too many command line parameters. Use '?' for help."]
TWO_NUMBERS_LINES = [b"Error: Syntax error, two parameters given, both are numbers.",
                     b"Use '?' for help."]
NO_NUMBER_LINES = [b"Error: Syntax error, two parameters given, but none are numbers.",
                   b"Use '?' for help."]

# The run-time error report on standard error, its error numbers, and the
# places that report them (the platform's numbers for a refused write are
# the unit tests' and the manual page's).
REPORT = b"\nError %d at pgm-ctr: %d"
OVERFLOW, OUT_OF_MEMORY, TOO_LONG = 6, 7, 15
# The place of reading the number word: alone, before the name, after it.
READING_ALONE, READING_BEFORE_NAME, READING_AFTER_NAME = 1170, 889, 1047
# The place of joining the command text.
COMMAND_TEXT = 100
# The places of each line's write: (its text, its line end).
COMMENT_PLACES = (1252, 1256)
STATEMENT_PLACES = (1332, 1336)
HELP_SCREEN_PLACES = [(360 + 15 * k, 364 + 15 * k) for k in range(len(HELP_SCREEN_LINES))]
TOO_MANY_PLACES = [(813, 817)]
TWO_NUMBERS_PLACES = [(953, 957), (968, 972)]
NO_NUMBER_PLACES = [(1076, 1080), (1091, 1095)]


def lines(*texts):
    """The texts, each as a line with its line end."""
    return b"".join(text + CRLF for text in texts)


def comment_line(name, count):
    return COMMENT_LINE % (count, name)


def statement(name, number):
    return STATEMENT_LINE % (name, number)


def listing(name=DEFAULT_NAME, count=DEFAULT_COUNT):
    """The list for the interface `name` (as the tool upper-cases it)."""
    return lines(comment_line(name, count),
                 *(statement(name, FIRST_NUMBER + k) for k in range(count)))


def longest_name(count, letter=b"N"):
    """The longest name of `letter`s whose comment line for `count` statements
    stays within the limit."""
    return letter * ((TEXT_LIMIT - len(comment_line(b"", count))) // len(letter))


def report(error, place):
    """The run-time error report on standard error."""
    return REPORT % (error, place)


# The reports of a number word beyond 16 bits, by where the word stands.
ALONE_TOO_BIG = report(OVERFLOW, READING_ALONE)
BEFORE_NAME_TOO_BIG = report(OVERFLOW, READING_BEFORE_NAME)
AFTER_NAME_TOO_BIG = report(OVERFLOW, READING_AFTER_NAME)
# A command text over the limit, and a comment line over it.
TEXT_TOO_LONG = report(TOO_LONG, COMMAND_TEXT)
COMMENT_TOO_LONG = report(TOO_LONG, COMMENT_PLACES[0])

HELP_SCREEN = lines(*HELP_SCREEN_LINES)
TOO_MANY = lines(*TOO_MANY_LINES)
TWO_NUMBERS = lines(*TWO_NUMBERS_LINES)
NO_NUMBER = lines(*NO_NUMBER_LINES)


# Where this file states a line: its literal lines where they stand, a line
# of a pattern where the pattern stands.

HERE = os.path.abspath(__file__)
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
_CONSTANTS = None


def _constants():
    """Every bytes constant of this file, and every whole number assigned
    here, with the line it stands on (the first, for a value written twice)."""
    global _CONSTANTS
    if _CONSTANTS is None:
        with open(HERE, encoding="utf-8") as source:
            tree = ast.parse(source.read())
        _CONSTANTS = {}
        for node in ast.walk(tree):
            if isinstance(node, ast.Constant) and isinstance(node.value, (bytes, int)):
                key = (type(node.value), node.value)
                _CONSTANTS[key] = min(node.lineno, _CONSTANTS.get(key, node.lineno))
    return _CONSTANTS


def _pattern(template):
    parts = re.split(rb"%[ds]", template)
    return re.compile(b"(.*)".join(re.escape(part) for part in parts), re.S)


def stated_at(line):
    """"tests/blackbox/oracle.py:N" for the line of this file that states the
    line `line` (bytes, its line end aside) of an expectation; None where no
    line here states it."""
    if not isinstance(line, bytes):
        return None
    line = line.removesuffix(CRLF).removesuffix(b"\n")
    constants = _constants()
    where = os.path.relpath(HERE, ROOT) + ":{}"
    if (bytes, line) in constants and line:
        return where.format(constants[(bytes, line)])
    for template in (COMMENT_LINE, STATEMENT_LINE):
        if _pattern(template).fullmatch(line):
            return where.format(constants[(bytes, template)])
    # The report, on the line after the blank one it begins with: its
    # pattern's line, and the line of its place where a name here holds it.
    match = _pattern(REPORT.removeprefix(b"\n")).fullmatch(line)
    if not match:
        return None
    found = [where.format(constants[(bytes, REPORT)])]
    place = match.group(2)
    if place.isdigit() and (int, int(place)) in constants:
        found.append(where.format(constants[(int, int(place))]))
    return " and ".join(found)
