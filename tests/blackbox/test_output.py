"""What the tool writes, byte for byte, for command lines, and how it ends."""

import subprocess

from harness import (COMMAND_LINE_ERROR, CRLF, HELP_SCREEN, LAUNCHER, NO_NUMBER, RUNNER,
                     RUNTIME_ERROR, SUCCESS, TARGET, TOO_MANY, TWO_NUMBERS, Started, TestCase,
                     check_outcome, check_run, check_table, lines, listing, main, only_on, report,
                     run, shown, statement, windows_path)

# (arguments, standard output, standard error, exit status)
CASES = [
    # The default and the example run.
    ([], listing(), b"", SUCCESS),
    (["WAN", "3"], b"; Creating 3 filters for interface WAN\r\n"
                   b"FILTER WAN PERMIT OUT * * *:1000\r\n"
                   b"FILTER WAN PERMIT OUT * * *:1001\r\n"
                   b"FILTER WAN PERMIT OUT * * *:1002\r\n", b"", SUCCESS),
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
    # Number words are read leniently; counts above 1000 become 1000.
    (["5x"], listing(count=5), b"", SUCCESS),
    (["1,000"], listing(count=1), b"", SUCCESS),
    (["1e2", "wan"], listing(b"WAN", 100), b"", SUCCESS),
    (["2.5E1"], listing(count=25), b"", SUCCESS),
    (["1E-1"], listing(count=0), b"", SUCCESS),
    (["32767.99999999999999999999"], listing(), b"", SUCCESS),
    (["1000"], listing(), b"", SUCCESS),
    (["4000"], listing(), b"", SUCCESS),
    (["32767"], listing(), b"", SUCCESS),
    # Values beyond 16 bits: run-time error 6 at the place of the reading,
    # before anything is written, and never the error for two numbers.
    (["40000"], b"", report(6, 1170), RUNTIME_ERROR),
    (["32768"], b"", report(6, 1170), RUNTIME_ERROR),
    (["40000", "WAN"], b"", report(6, 889), RUNTIME_ERROR),
    (["WAN", "40000"], b"", report(6, 1047), RUNTIME_ERROR),
    (["40000", "5"], b"", report(6, 889), RUNTIME_ERROR),
    (["1E65540"], b"", report(6, 1170), RUNTIME_ERROR),
    (["9" * 401], b"", report(6, 1170), RUNTIME_ERROR),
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
    # A command text beyond 32,750 bytes is run-time error 15 before anything
    # is written; multi-byte letters reach it within Windows' 32,767
    # characters too.
    (["€" * 11000], b"", report(15, 100), RUNTIME_ERROR),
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

    @only_on("linux", "Wine quotes such arguments, and turns bytes that are not UTF-8 into U+FFFD")
    def test_arguments_as_linux_hands_them_over(self):
        check_table(self, LINUX_CASES)


class LineLengths(TestCase):
    def test_default_run_is_34043_bytes(self):
        stdout, _, _ = run([])
        self.assertEqual(len(stdout), 34043)
        self.assertTrue(stdout.endswith(b"*:1999\r\n"))

    def test_long_name_is_written_whole(self):
        name = b"N" * 100
        stdout, _, status = run([name, b"1"])
        self.assertEqual(status, SUCCESS)
        self.assertEqual(stdout.split(CRLF)[1], statement(name, 1000))
        self.assertEqual(len(statement(name, 1000)), 129)


@only_on("linux", "Windows command lines end at 32,767 characters")
class TextLimit(TestCase):
    """No text may exceed 32,750 bytes: the command text and the comment line."""

    def test_command_text_at_and_over_the_limit(self):
        # 32,750 bytes of command text is held; one more is run-time error 15.
        name = b"A" * 32748
        check_run(self, [name, b"0"], b"", report(15, 1252), RUNTIME_ERROR)  # the comment line
        check_run(self, [b"A" * 32751], b"", report(15, 100), RUNTIME_ERROR)
        check_run(self, [b" " * 32751], b"", report(15, 100), RUNTIME_ERROR)

    def test_longest_comment_line(self):
        # "; Creating 1000 filters for interface " is 38 bytes: 32,712 fit.
        name = b"A" * 32712
        check_run(self, [name], listing(name), b"", SUCCESS)
        check_run(self, [name + b"A"], b"", report(15, 1252), RUNTIME_ERROR)
        # With a count of 0 the comment is three bytes shorter.
        check_run(self, [b"A" * 32715, b"0"], lines(b"; Creating 0 filters for interface " +
                                                      b"A" * 32715), b"", SUCCESS)
        check_run(self, [b"A" * 32716, b"0"], b"", report(15, 1252), RUNTIME_ERROR)

# (command line, standard output, standard error, exit status): as Windows
# hands it to the program. The command text is what follows the name and the
# one blank after it, and holds 32,750 bytes of UTF-8 as on Linux.
EXACT_COMMAND_LINES = [
    (b"korvelix.exe " + b"0" * 32750, listing(count=0), b"",
     SUCCESS),
    (b"korvelix.exe " + b"0" * 32751, b"", report(15, 100), RUNTIME_ERROR),
    # A name of 32,750 bytes is held, and makes too long a comment line.
    (b"korvelix.exe " + b"N" * 32750, b"", report(15, 1252), RUNTIME_ERROR),
    (b"korvelix.exe " + b"N" * 32751, b"", report(15, 100), RUNTIME_ERROR),
    (b'"korvelix.exe" ' + b"0" * 32750, listing(count=0), b"",
     SUCCESS),
    (b'"korvelix.exe" ' + b"0" * 32751, b"", report(15, 100), RUNTIME_ERROR),
    # Bytes of UTF-8 count, not characters: 32,750 bytes in 10,918.
    (("korvelix.exe 0" + "€" * 10916 + "0").encode(),
     listing(count=0), b"", SUCCESS),
    (("korvelix.exe 0" + "€" * 10916 + "00").encode(), b"", report(15, 100), RUNTIME_ERROR),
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
