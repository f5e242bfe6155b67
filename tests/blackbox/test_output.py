"""What the tool writes, byte for byte, for command lines, and how it ends."""

import subprocess

from harness import (LAUNCHER, RUNNER, TARGET, Started, TestCase, check_outcome, check_run,
                     check_table, main, only_on, run, shown, windows_path)
from oracle import (AFTER_NAME_TOO_BIG, ALONE_TOO_BIG, BEFORE_NAME_TOO_BIG, COMMAND_LINE_ERROR,
                    COMMENT_TOO_LONG, CRLF, DEFAULT_COUNT, DEFAULT_NAME, FIRST_NUMBER, HELP_SCREEN,
                    MOST_STATEMENTS, NO_NUMBER, RUNTIME_ERROR, SUCCESS, TEXT_LIMIT,
                    TEXT_TOO_LONG, TOO_MANY, TWO_NUMBERS, comment_line, lines, listing,
                    longest_name, statement)

# (arguments, standard output, standard error, exit status)
CASES = [
    # The default and the example run.
    ([], listing(), b"", SUCCESS),
    (["WAN", "3"], listing(b"WAN", 3), b"", SUCCESS),
    # Either order, either word alone, upper-cased.
    (["wan"], listing(b"WAN"), b"", SUCCESS),
    (["5"], listing(count=5), b"", SUCCESS),
    (["wan", "5"], listing(b"WAN", 5), b"", SUCCESS),
    (["5", "wan"], listing(b"WAN", 5), b"", SUCCESS),
    (["0"], listing(count=0), b"", SUCCESS),
    (["1"], listing(count=1), b"", SUCCESS),
    # Names are whatever does not begin with a digit.
    (["-5"], listing(b"-5"), b"", SUCCESS),
    (["-5", "7"], listing(b"-5", 7), b"", SUCCESS),
    (["+5", ".5"], NO_NUMBER, b"", COMMAND_LINE_ERROR),
    # Number words are read leniently; a count above the most becomes the most.
    (["5x"], listing(count=5), b"", SUCCESS),
    (["1,000"], listing(count=1), b"", SUCCESS),
    (["1e2", "wan"], listing(b"WAN", 100), b"", SUCCESS),
    (["2.5E1"], listing(count=25), b"", SUCCESS),
    (["1E-1"], listing(count=0), b"", SUCCESS),
    (["32767.99999999999999999999"], listing(count=MOST_STATEMENTS), b"", SUCCESS),
    (["1000"], listing(count=MOST_STATEMENTS), b"", SUCCESS),
    (["4000"], listing(count=MOST_STATEMENTS), b"", SUCCESS),
    (["32767"], listing(count=MOST_STATEMENTS), b"", SUCCESS),
    # Values beyond 16 bits: run-time error 6 at the place of the reading,
    # before anything is written, and never the error for two numbers.
    (["40000"], b"", ALONE_TOO_BIG, RUNTIME_ERROR),
    (["32768"], b"", ALONE_TOO_BIG, RUNTIME_ERROR),
    (["40000", "WAN"], b"", BEFORE_NAME_TOO_BIG, RUNTIME_ERROR),
    (["WAN", "40000"], b"", AFTER_NAME_TOO_BIG, RUNTIME_ERROR),
    (["40000", "5"], b"", BEFORE_NAME_TOO_BIG, RUNTIME_ERROR),
    (["1E65540"], b"", ALONE_TOO_BIG, RUNTIME_ERROR),
    (["9" * 401], b"", ALONE_TOO_BIG, RUNTIME_ERROR),
    (["1E-99999999999999999999"], listing(count=0), b"",
     SUCCESS),
    # Command-line errors: their lines on standard output, status 1.
    (["1", "2", "3"], TOO_MANY, b"", COMMAND_LINE_ERROR),
    (["40000", "5", "6"], TOO_MANY, b"", COMMAND_LINE_ERROR),
    (["5", "6"], TWO_NUMBERS, b"", COMMAND_LINE_ERROR),
    (["wan", "lan"], NO_NUMBER, b"", COMMAND_LINE_ERROR),
    # A "?" anywhere wins over everything else.
    (["?"], HELP_SCREEN, b"", SUCCESS),
    (["WAN", "?"], HELP_SCREEN, b"", SUCCESS),
    (["?5"], HELP_SCREEN, b"", SUCCESS),
    (["a", "b", "c", "?"], HELP_SCREEN, b"", SUCCESS),
    (["5", "6", "?"], HELP_SCREEN, b"", SUCCESS),
    (["40000", "?"], HELP_SCREEN, b"", SUCCESS),
    # Control bytes in a name are written as they are, in every line.
    (["a\x07\x08\x1a\nb", "2"], listing(b"A\x07\x08\x1a\nB", 2), b"", SUCCESS),
    # A command text beyond the limit is an error before anything is
    # written; multi-byte letters reach it within Windows' 32,767 characters
    # too.
    (["€" * 11000], b"", TEXT_TOO_LONG, RUNTIME_ERROR),
    # Upper-casing, each word by its own bytes: UTF-8 letters in a UTF-8
    # word, code page 437 bytes otherwise.
    (["wän", "1"], listing("WÄN".encode(), 1), b"", SUCCESS),
    (["ñöüéåçæ", "1"], listing("ÑÖÜÉÅÇæ".encode(), 1), b"", SUCCESS),
]

# Arguments that hold a blank or a tab, or are empty, reach Windows quoted
# by Wine; bytes that are not UTF-8 reach it as U+FFFD.
LINUX_CASES = [
    # Blanks around and between words change nothing; an empty argument is
    # only another blank.
    (["  wan ", "  5  "], listing(b"WAN", 5), b"", SUCCESS),
    (["", "wan", "", "5", ""], listing(b"WAN", 5), b"", SUCCESS),
    ([" "], listing(), b"", SUCCESS),
    # A tab is no separator: one name word of five bytes.
    (["wan\t5"], listing(b"WAN\t5"), b"", SUCCESS),
    # Upper-casing of a word that is not UTF-8: by its code page 437 bytes.
    ([b"w\x84n", b"1"], listing(b"W\x8eN", 1), b"", SUCCESS),
    ([b"\x94\x81\x82\xa4\x86\x87\x91", b"1"], listing(b"\x99\x9a\x90\xa5\x8f\x80\x91", 1),
     b"", SUCCESS),
    # A lead byte followed by another lead byte is not UTF-8 either: the
    # whole word goes by the byte table, which leaves C3 and E2 as they are
    # and turns the A4 of a UTF-8 ä into A5.
    ([b"\xc3\xc3", b"1"], listing(b"\xc3\xc3", 1), b"", SUCCESS),
    ([b"w\xc3\xa4\xc3\xc3", b"1"], listing(b"W\xc3\xa5\xc3\xc3", 1), b"", SUCCESS),
    ([b"\xe2\xc3\xa4n", b"1"], listing(b"\xe2\xc3\xa5N", 1), b"", SUCCESS),
    # The number word's stray byte, which its reading ignores, is no part of
    # the name's word: ä keeps its UTF-8 capital (C3 84), and the count is 1.
    ([b"\xc3\xa4", b"1\x84"], listing(b"\xc3\x84", 1), b"", SUCCESS),
    # Words, not arguments, are judged: one argument, two words, each apart.
    ([b"\xc3\xa4\x84 1\xc3\xa4"], listing(b"\xc3\xa5\x8e", 1), b"", SUCCESS),
    ([b"1\x84 \xc3\xa4"], listing(b"\xc3\x84", 1), b"", SUCCESS),
]


class CommandLines(TestCase):
    def test_cases(self):
        check_table(self, CASES)

    @only_on("linux wasm", "Wine quotes such arguments, and turns bytes that are not UTF-8 into U+FFFD")
    def test_arguments_as_linux_passes_them(self):
        check_table(self, LINUX_CASES)


class LineLengths(TestCase):
    def test_default_run_ends_with_the_last_statement(self):
        stdout, _, _ = run([])
        last = FIRST_NUMBER + DEFAULT_COUNT - 1
        self.assertEqual(stdout.splitlines(True)[-1], lines(statement(DEFAULT_NAME, last)))
        self.assertEqual(len(stdout), len(listing()), "bytes of the default list")

    def test_long_name_is_written_whole(self):
        name = b"N" * 100
        stdout, _, status = run([name, b"1"])
        self.assertEqual(status, SUCCESS)
        self.assertEqual(stdout.split(CRLF)[1], statement(name, FIRST_NUMBER))
        self.assertEqual(len(stdout.split(CRLF)[1]), len(statement(b"", FIRST_NUMBER)) + 100)


@only_on("linux wasm", "Windows command lines end at 32,767 characters")
class TextLimit(TestCase):
    """No text may exceed the limit: the command text and the comment line."""

    def test_command_text_at_and_over_the_limit(self):
        # A command text at the limit is held (here its comment line is
        # too long); one byte more is not.
        name = b"A" * (TEXT_LIMIT - len(b" 0"))
        check_run(self, [name, b"0"], b"", COMMENT_TOO_LONG, RUNTIME_ERROR)
        check_run(self, [b"A" * (TEXT_LIMIT + 1)], b"", TEXT_TOO_LONG, RUNTIME_ERROR)
        check_run(self, [b" " * (TEXT_LIMIT + 1)], b"", TEXT_TOO_LONG, RUNTIME_ERROR)

    def test_longest_comment_line(self):
        name = longest_name(MOST_STATEMENTS, b"A")
        check_run(self, [name], listing(name), b"", SUCCESS)
        check_run(self, [name + b"A"], b"", COMMENT_TOO_LONG, RUNTIME_ERROR)
        # With a count of 0 the comment is shorter, and holds a longer name.
        name = longest_name(0, b"A")
        check_run(self, [name, b"0"], lines(comment_line(name, 0)), b"", SUCCESS)
        check_run(self, [name + b"A", b"0"], b"", COMMENT_TOO_LONG, RUNTIME_ERROR)

# (command line, standard output, standard error, exit status): as Windows
# passes it to the program. The command text is what follows the name and the
# one blank after it, and holds as many bytes of UTF-8 as on Linux.
EXACT_COMMAND_LINES = [
    (b"korvelix.exe " + b"0" * TEXT_LIMIT, listing(count=0), b"", SUCCESS),
    (b"korvelix.exe " + b"0" * (TEXT_LIMIT + 1), b"", TEXT_TOO_LONG, RUNTIME_ERROR),
    # A name as long as the limit is held, and makes too long a comment line.
    (b"korvelix.exe " + b"N" * TEXT_LIMIT, b"", COMMENT_TOO_LONG, RUNTIME_ERROR),
    (b"korvelix.exe " + b"N" * (TEXT_LIMIT + 1), b"", TEXT_TOO_LONG, RUNTIME_ERROR),
    (b'"korvelix.exe" ' + b"0" * TEXT_LIMIT, listing(count=0), b"", SUCCESS),
    (b'"korvelix.exe" ' + b"0" * (TEXT_LIMIT + 1), b"", TEXT_TOO_LONG, RUNTIME_ERROR),
    # Bytes of UTF-8 count, not characters: "0", euro signs of three bytes
    # each, "0" fill the limit.
    (("korvelix.exe 0" + "€" * ((TEXT_LIMIT - 2) // 3) + "0").encode(),
     listing(count=0), b"", SUCCESS),
    (("korvelix.exe 0" + "€" * ((TEXT_LIMIT - 2) // 3) + "00").encode(), b"", TEXT_TOO_LONG,
     RUNTIME_ERROR),
    # Only the one blank goes with the name: a tab after it is the first
    # word's, and so is one that ends the name.
    (b"korvelix.exe \twan 2", listing(b"\tWAN", 2), b"", SUCCESS),
    (b"korvelix.exe\twan 2", listing(b"\tWAN", 2), b"", SUCCESS),
    (b"korvelix.exe  wan  2", listing(b"WAN", 2), b"", SUCCESS),
]


@only_on("windows", "a Windows command line is one text only there")
class ExactCommandLines(TestCase):
    """korvelix.exe started with exactly the command line of each case."""

    def test_command_text_after_the_name(self):
        if not LAUNCHER:
            self.skipTest("KORVELIX_LAUNCH_EXACT names no launcher (tests/CMakeLists.txt sets it)")

        def check(command_line, *expected):
            what = f"the command line {shown(command_line, 40)}"
            with Started(argv=RUNNER + [LAUNCHER, windows_path(TARGET)], shown=what,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE) as started:
                check_outcome(self, what, (*started.communicate(command_line), started.wait()),
                              expected)

        check_table(self, EXACT_COMMAND_LINES, check)


if __name__ == "__main__":
    main()
