"""The tool's reading of number words against an exact reading by fractions.

Each word is the one number word of a run: alone, or before or after the name
WAN. The count that the tool settled shows in its comment line (and in the
number of statements), a value beyond 16 bits in the run-time error report.
The expected value is the word read as a rational number, exactly, with
Python's fractions.Fraction; no step of the tool's own method is repeated.

KORVELIX_DIFFERENTIAL_SEED picks another set of random words.
"""

import fractions
import functools
import math
import os
import random
import re
import sys

from harness import (WINDOWS, TestCase, differences, failure, main, only_on, run,
                     run_in_parallel)
from oracle import (DEFAULT_NAME, MOST_STATEMENTS, OVERFLOW, READING_AFTER_NAME, READING_ALONE,
                    READING_BEFORE_NAME, RUNTIME_ERROR, SUCCESS, TEXT_LIMIT, listing, report)

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)  # words of 30,000 digits

SEED = int(os.environ.get("KORVELIX_DIFFERENTIAL_SEED", "20050213"))
# Wine starts a process far more slowly than Linux does.
RANDOM_WORDS = 400 if WINDOWS else 3000

NUMBER_PART = re.compile(rb"([0-9]+)(?:\.([0-9]*))?(?:[ED]([+-]?)([0-9]*))?")

# No word is longer than the command text, so a value of 10**BOUND or more is
# far beyond 16 bits and one below 10**-BOUND is below 1.
BOUND = TEXT_LIMIT + 10


def exact_reading(word):
    """The integer part of the word's value, or None when it is above 32767."""
    integer, fraction, sign, exponent = NUMBER_PART.match(word.upper()).groups(b"")
    significand = int(integer + fraction)
    if significand == 0:
        return 0
    power = int(exponent or b"0") * (-1 if sign == b"-" else 1) - len(fraction)
    if power > BOUND:
        return None
    if power < -BOUND:
        return 0
    whole = math.floor(fractions.Fraction(significand) * fractions.Fraction(10) ** power)
    return whole if whole <= 32767 else None


@functools.lru_cache(maxsize=None)
def expected_list(name, count):
    return listing(name, count)


# Where the word stands: its arguments, the name of the list, and the place
# number of the reading.
POSITIONS = [
    (lambda word: [word], DEFAULT_NAME, READING_ALONE),
    (lambda word: [word, b"wan"], b"WAN", READING_BEFORE_NAME),
    (lambda word: [b"wan", word], b"WAN", READING_AFTER_NAME),
]


def expected_run(word, position):
    _, name, place = POSITIONS[position]
    value = exact_reading(word)
    if value is None:
        return b"", report(OVERFLOW, place), RUNTIME_ERROR
    return expected_list(name, min(value, MOST_STATEMENTS)), b"", SUCCESS


def words_read_otherwise(cases):
    """The cases (word, position) whose run differs from the exact reading."""

    def check(case):
        word, position = case
        arguments = POSITIONS[position][0](word)
        differing = differences(run(arguments), expected_run(word, position))
        if not differing:
            return None
        return (f"{word[:60]!r} ({len(word)} bytes) at place {POSITIONS[position][2]}, read "
                f"exactly as {exact_reading(word)}", differing)

    return [found for found in run_in_parallel(check, cases) if found]


def check_words(test, cases, *why):
    """Every case reads as exactly as Python reads it; a failure shows the
    first that does not in full, the first line of the next two, and counts
    them all."""
    found = words_read_otherwise(cases)
    if found:
        head = f"{len(found)} of {len(cases)} words read otherwise{''.join(why)}:"
        summaries = [(word, "; ".join(part.split("\n", 1)[0].removesuffix(":") for part in parts))
                     for word, parts in found]
        (word, parts), (_, summary) = found[0], summaries[0]
        rest = [f"{word}: {summary}" for word, summary in summaries[1:3]]
        raise failure(test, "\n".join([head, f"{word}:\n  " + "\n  ".join(parts), *rest]),
                      summary, "\n".join([head, f"{word}: {summary}", *rest]))


def random_word(rng):
    """A number word near the edges more often than not: leading zeros,
    fractions of nines, exponents that move the point, odd tails."""
    if rng.random() < 0.3:
        # Any mix of the bytes that a number part is made of.
        soup = "".join(rng.choice("0123456789.EDed+-") for _ in range(rng.randint(0, 40)))
        return (rng.choice("0123456789") + soup).encode()
    whole = rng.choice([0, 1, 9, 999, 1000, 1001, 3276, 32766, 32767, 32768, 32769, 99999,
                        rng.randint(0, 40000), rng.randint(0, 10**30)])
    word = "0" * rng.choice([0, 0, 1, 3, 50]) + str(whole)
    if rng.random() < 0.6:
        fraction = rng.choice(["", "9" * rng.randint(1, 40), "0" * rng.randint(1, 40) + "1",
                               str(rng.randint(0, 10**20))])
        word += "." + fraction
    if rng.random() < 0.6:
        exponent = rng.choice([rng.randint(0, 40), rng.randint(0, 6), rng.randint(0, 10**6)])
        word += (rng.choice("EeDd") + rng.choice(["", "+", "-"]) +
                 "0" * rng.choice([0, 0, 2]) + str(exponent))
    if rng.random() < 0.3:
        word += rng.choice(["X", ",5", ".5", "E5", "%", "-1", "+1", "E-", "..9", "D+D"])
    return word.encode()


def edge_words():
    """Words built to sit on the edges of 0, 1000 and 32767."""
    words = []
    for whole in (b"0", b"1", b"999", b"1000", b"1001", b"32767", b"32768"):
        for length in (1, 20, 400, 5000, 29000):
            words += [whole + b"." + b"9" * length,
                      whole + b"." + b"0" * length + b"1",
                      # The same value with the point moved into the digits.
                      whole + b"9" * length + b"E-" + str(length).encode(),
                      b"0." + b"0" * length + whole + b"E" + str(length + len(whole)).encode(),
                      whole + b"0" * length + b"E-" + str(length + 1).encode()]
    words += [
        # Huge exponents, with digits and with only zeros.
        b"1E" + b"9" * 30000, b"1E99999999999999999999", b"1E65540", b"1E5000", b"1E10",
        b"0E" + b"9" * 30000, b"0.0000E99999999999999999999", b"0" * 5000 + b"E99999",
        b"1E" + b"0" * 29000 + b"3", b"32767E" + b"0" * 29000, b"3.2767E+00004",
        # Tiny ones.
        b"1E-" + b"9" * 30000, b"1E-99999999999999999999", b"1E-4933", b"12E-4934",
        b"1E-4932", b"99999E-4937", b"1" + b"0" * 4933 + b"E-4933",
        b"1" + b"0" * 4936 + b"E-4933", b"1E-" + b"0" * 29000 + b"1",
        # Thousands of leading zeros.
        b"0" * 5000 + b"32767", b"0" * 5000 + b"32768", b"0" * 5000 + b"1.5E3",
        b"0" * 29990 + b"1000", b"0" * 3000 + b"." + b"0" * 3000 + b"32767E3005",
        # Words of 30,000 bytes.
        b"3" + b"0" * 29999, b"3" + b"0" * 29990 + b"E-29990", b"1." + b"9" * 29998,
        b"5" + b"X" * 29999, b"3" + b"2767" * 7499 + b"E-29992",
        # Exponents of 30,000 and more that the digits make up for.
        b"0." + b"0" * 30000 + b"32767E30005", b"0." + b"0" * 30000 + b"32768E30005",
        b"32767" + b"0" * 30000 + b"E-30000", b"1" + b"0" * 30003 + b"E-30000",
    ]
    return words


class Oracle(TestCase):
    def test_reads_known_words(self):
        # The oracle itself, on words whose reading is plain arithmetic.
        for word, value in [(b"32767.99999999999999999999", 32767), (b"1E65540", None),
                            (b"0E99999", 0), (b"1E-99999999999999999999", 0), (b"1e3", 1000),
                            (b"2.5D1X", 25), (b"1E+-2", 1), (b"0X1F", 0), (b"9" * 401, None)]:
            self.assertEqual(exact_reading(word), value, word)


class Differential(TestCase):
    def test_random_words(self):
        rng = random.Random(SEED)
        cases = [(random_word(rng), rng.randrange(len(POSITIONS))) for _ in range(RANDOM_WORDS)]
        check_words(self, cases, f" (seed {SEED})")

    def test_edge_words(self):
        # Alone, and beside a name when the command text stays within
        # Windows' 32,767 characters.
        cases = [(word, position) for word in edge_words()
                 for position in range(len(POSITIONS) if len(word) <= 30000 else 1)]
        check_words(self, cases)

    @only_on("linux wasm", "Windows command lines end at 32,767 characters")
    def test_longest_words(self):
        # A word that fills the whole command text: `fill` between `start`
        # and `end`; an exponent of five digits makes up for the fill.
        def whole(start, fill, end=b""):
            return start + fill * (TEXT_LIMIT - len(start) - len(end)) + end

        zeros = TEXT_LIMIT - len(b"0.32767E") - 5
        ones = TEXT_LIMIT - len(b"1E-") - 5
        cases = [(whole(b"", b"0", b"32767"), 0), (whole(b"", b"0", b"32768"), 0),
                 (whole(b"1.", b"9"), 0), (whole(b"1E-", b"0", b"1"), 0),
                 (b"0." + b"0" * zeros + b"32767E%d" % (zeros + 5), 0),
                 (b"1" + b"0" * ones + b"E-%d" % ones, 0)]
        self.assertEqual({len(word) for word, _ in cases}, {TEXT_LIMIT})
        check_words(self, cases)


if __name__ == "__main__":
    main()
