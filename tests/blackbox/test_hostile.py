"""Hostile command lines: the largest argument Linux passes, argument lists
near the system's limit, empty arguments, control bytes, invalid UTF-8, a
lone byte 255, words of only blanks. Each has one defined outcome, and
standard output gets nothing the rules don't ask for."""

from harness import (LARGEST_ARGUMENT, TestCase, arguments_near_the_limit, check_run, check_table,
                     main, only_on)
from oracle import (ALONE_TOO_BIG, COMMAND_LINE_ERROR, COMMENT_TOO_LONG, HELP_SCREEN, NO_NUMBER,
                    RUNTIME_ERROR, SUCCESS, TEXT_LIMIT, TEXT_TOO_LONG, TOO_MANY, TWO_NUMBERS,
                    listing, longest_name)

TOO_LONG = (b"", TEXT_TOO_LONG, RUNTIME_ERROR)  # a command text over the limit
# The most two-byte letters whose comment line for 2 statements fits.
MOST_LETTERS = len(longest_name(2, "ä".encode())) // 2

# Upper-casing, built from Python's own UTF-8 decoder (which rejects
# overlong forms, surrogates and code points above U+10FFFF) and the code
# page 437 table, each word by its own bytes.
CP437_UPPER = bytes.maketrans(b"abcdefghijklmnopqrstuvwxyz\x84\x94\x81\x82\xa4\x86\x87",
                              b"ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8e\x99\x9a\x90\xa5\x8f\x80")
UTF8_UPPER = str.maketrans("abcdefghijklmnopqrstuvwxyzäöüéñåç", "ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜÉÑÅÇ")


def upper_word(word):
    try:
        return word.decode("utf-8").translate(UTF8_UPPER).encode("utf-8")
    except UnicodeDecodeError:
        return word.translate(CP437_UPPER)


def upper(command_text):
    return b" ".join(upper_word(word) for word in command_text.split(b" "))


# (arguments, standard output, standard error, exit status)
CASES = [
    # Bytes that mean something to a terminal, printf or a shell are written
    # as they are; quotes and backslashes mean nothing.
    ([b"\x1b[2J\x1b]0;x\x07", b"1"], listing(b"\x1b[2J\x1b]0;X\x07", 1), b"", SUCCESS),
    ([b"%s%n%x%p", b"1"], listing(b"%S%N%X%P", 1), b"", SUCCESS),
    # UTF-8 letters at the comment line's limit.
    (["ä" * MOST_LETTERS, "2"], listing("Ä".encode() * MOST_LETTERS, 2), b"", SUCCESS),
    (["ä" * (MOST_LETTERS + 1), "2"], b"", COMMENT_TOO_LONG, RUNTIME_ERROR),
]

# Arguments that Linux alone passes as they are: longer than a Windows
# command line, empty or of blanks (Wine quotes them), or not UTF-8.
LINUX_CASES = [
    # The largest single argument: too long to hold, whatever it holds, and
    # the length counts before trimming and before the help check.
    ([b"A" * LARGEST_ARGUMENT], *TOO_LONG),
    ([b" " * LARGEST_ARGUMENT], *TOO_LONG),
    ([b"?" * LARGEST_ARGUMENT], *TOO_LONG),
    ([b"1" * LARGEST_ARGUMENT], *TOO_LONG),
    ([b"5", b"W" * LARGEST_ARGUMENT], *TOO_LONG),
    # A command text as long as the limit made of empty arguments (each a
    # blank between words) is held; one byte more is not.
    ([b"wan"] + [b""] * (TEXT_LIMIT - 3), listing(b"WAN"), b"", SUCCESS),
    ([b"wan"] + [b""] * (TEXT_LIMIT - 2), *TOO_LONG),
    ([b""] * (TEXT_LIMIT + 1), listing(), b"", SUCCESS),
    ([b""] * (TEXT_LIMIT + 2), *TOO_LONG),
    # Words "a" and the blanks between: one byte short of the limit, one over.
    ([b"a"] * ((TEXT_LIMIT + 1) // 2), TOO_MANY, b"", COMMAND_LINE_ERROR),
    ([b"a"] * ((TEXT_LIMIT + 1) // 2 + 1), *TOO_LONG),
    ([b" " * TEXT_LIMIT], listing(), b"", SUCCESS),
    ([b"0" * TEXT_LIMIT], listing(count=0), b"", SUCCESS),
    ([b"9" * TEXT_LIMIT], b"", ALONE_TOO_BIG, RUNTIME_ERROR),
    # Empty arguments are blanks between words, and nothing more.
    ([b""], listing(), b"", SUCCESS),
    ([b"", b""], listing(), b"", SUCCESS),
    ([b"", b"40000", b""], b"", ALONE_TOO_BIG, RUNTIME_ERROR),
    ([b"5", b"", b"", b"", b"6"], TWO_NUMBERS, b"", COMMAND_LINE_ERROR),
    ([b""] * 1000 + [b"?"], HELP_SCREEN, b"", SUCCESS),
    # Words of only blanks; blanks inside one argument separate words.
    ([b"   "], listing(), b"", SUCCESS),
    ([b"   ", b"   "], listing(), b"", SUCCESS),
    ([b" ", b"5", b" "], listing(count=5), b"", SUCCESS),
    ([b" wan  5 "], listing(b"WAN", 5), b"", SUCCESS),
    ([b"wan 5 6"], TOO_MANY, b"", COMMAND_LINE_ERROR),
    # A lone byte 255, as a name, twice, and after a digit.
    ([b"\xff"], listing(b"\xff"), b"", SUCCESS),
    ([b"\xff", b"\xff"], NO_NUMBER, b"", COMMAND_LINE_ERROR),
    ([b"9\xff"], listing(count=9), b"", SUCCESS),
    ([b"\xff" * 100 + b"?"], HELP_SCREEN, b"", SUCCESS),
    ([b'"wan"', b"5"], listing(b'"WAN"', 5), b"", SUCCESS),
    ([b"\\", b"5"], listing(b"\\", 5), b"", SUCCESS),
]

# Byte sequences that are not UTF-8; each makes the word it is in go by the
# code page 437 table.
NOT_UTF8 = [
    b"w\xc3",  # cut short at the end
    b"a\xe2\x82b",  # cut short inside
    b"\xc3\xa4\x84",  # a UTF-8 letter, then a lone continuation byte
    b"\x80a",  # a lone continuation byte first
    b"\xc0\xafa", b"\xe0\x80\xafa", b"\xf0\x80\x80\xafa",  # overlong forms
    b"\xed\xa0\x80z", b"\xed\xbf\xbfz",  # surrogates
    b"\xf4\x90\x80\x80z", b"\xf5\x80\x80\x80z",  # beyond U+10FFFF
    b"\xf8\x88\x80\x80\x80z", b"\xfe\xff",  # no such lead byte
]


class HostileCommandLines(TestCase):
    def test_cases(self):
        check_table(self, CASES)

    @only_on("linux wasm", "such arguments reach Windows quoted, cut short or as U+FFFD")
    def test_linux_cases(self):
        check_table(self, LINUX_CASES)

    def check_control_byte(self, byte):
        # An ordinary byte: in a name, as a whole name, and as the end of a
        # number word. Only the blank separates words.
        control = bytes([byte])
        check_run(self, [b"n" + control + b"x", b"1"], listing(b"N" + control + b"X", 1), b"",
                  SUCCESS)
        check_run(self, [control], listing(control), b"", SUCCESS)
        check_run(self, [b"7" + control + b"9"], listing(count=7), b"", SUCCESS)

    def test_every_control_byte_but_the_tab(self):
        check_table(self, [(byte,) for byte in [*range(1, 9), *range(10, 32), 127]],
                    self.check_control_byte)

    @only_on("linux wasm", "Wine quotes an argument that holds a tab")
    def test_tab(self):
        self.check_control_byte(9)

    @only_on("linux wasm", "Wine turns bytes that are not UTF-8 into U+FFFD")
    def test_invalid_utf8(self):
        # Each name starts with a UTF-8 ä (C3 A4), which the byte table turns
        # into C3 A5 and UTF-8 upper-casing into C3 84.
        def check(name):
            expected = upper(name)
            self.assertTrue(expected.startswith(b"\xc3\xa5"), "went by UTF-8")
            check_run(self, [name, b"1"], listing(expected, 1), b"", SUCCESS)

        check_table(self, [("ä".encode() + sequence,) for sequence in NOT_UTF8], check)
        # A byte that is not UTF-8 decides for its own word only: the name in
        # the other word keeps its UTF-8 capital, whether the two words are
        # two arguments or one.
        expected = listing("WÄN".encode(), 1)
        self.assertEqual(upper(b"w\xc3\xa4n 1\xff"), b"W\xc3\x84N 1\xff")
        check_table(self, [([b"w\xc3\xa4n", b"1\xff"], expected, b"", SUCCESS),
                           ([b"1\xff w\xc3\xa4n"], expected, b"", SUCCESS),
                           ([b"1\xff", b"w\xc3\xa4n\xff"], listing(b"W\xc3\xa5N\xff", 1), b"",
                            SUCCESS)])

    def test_valid_utf8_at_its_edges(self):
        # U+10FFFF, U+FFFF, U+0080 and U+07FF are UTF-8; only ä is changed.
        name = "\U0010ffff\uffff\u0080\u07ffä".encode()
        self.assertEqual(upper(name), name[:-1] + b"\x84")
        check_run(self, [name, b"1"], listing(upper(name), 1), b"", SUCCESS)

    @only_on("linux wasm", "Windows command lines end at 32,767 characters")
    def test_argument_list_near_the_system_limit(self):
        # As many arguments as the kernel takes: the largest ones, and empty
        # ones. Either way the command text is far over the limit.
        check_table(self, [(arguments_near_the_limit(LARGEST_ARGUMENT), *TOO_LONG),
                           (arguments_near_the_limit(0), *TOO_LONG)])


if __name__ == "__main__":
    main()
