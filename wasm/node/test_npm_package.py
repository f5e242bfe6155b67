#!/usr/bin/env python3
"""The npm package as a user meets it: `npm install -g --offline` from the
tarball alone, into an empty prefix, then its `korvelix` command beside the
native tool built from the same sources. For each command line of the
table, bytes that are no UTF-8 among them, the command must give the native
tool's standard output, standard error and exit status, byte for byte: so
nothing of Node's own reaches standard error. A break from the keyboard
must leave the list whole, as it does the native tool's.

    test_npm_package.py NPM TARBALL NATIVE_TOOL
"""

import fcntl
import os
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

NPM, TARBALL, NATIVE = sys.argv[1:4]
TIMEOUT = 60

# Each row a command line after the program's name; each word str or bytes.
COMMAND_LINES = [
    [],
    ["WAN", "3"],
    ["3", "WAN"],
    ["?"],
    ["--help"],
    ["", "2"],
    ["wän", "3"],
    [b"w\xe4n", b"2"],
    [b"\xff\xfe\x80", "1"],
    [b"\xc3", "1"],
    ["\t", "1"],
    ["5X"],
    ["1,000"],
    ["1E3", "DMZ"],
    ["-5"],
    ["0"],
    ["1001"],
    ["40000"],
    ["99999999999999999999"],
    ["a", "b", "c"],
    ["X" * 32750],
    ["X" * 32751],
    ["X" * 32745, "1"],
]


def run(command, args, **popen):
    words = [os.fsencode(a) if isinstance(a, str) else a for a in args]
    done = subprocess.run(command + words, capture_output=True, timeout=TIMEOUT, **popen)
    return done.stdout, done.stderr, done.returncode


def shown(args):
    text = repr(args)
    return text if len(text) < 80 else f"{text[:60]}... ({len(text)} characters)"


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="korvelix npm ä ")
        prefix = os.path.join(cls.folder.name, "prefix")
        env = dict(os.environ, npm_config_update_notifier="false")
        installed = subprocess.run(
            [NPM, "install", "-g", "--offline", "--no-audit", "--no-fund",
             "--prefix", prefix, "--cache", os.path.join(cls.folder.name, "cache"),
             os.path.abspath(TARBALL)],
            capture_output=True, timeout=TIMEOUT, env=env, cwd=cls.folder.name)
        if installed.returncode != 0:
            raise AssertionError(f"npm install -g --offline {TARBALL} ended with status "
                                 f"{installed.returncode}:\n{installed.stderr.decode(errors='replace')}")
        cls.command = [os.path.join(prefix, "bin", "korvelix")]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_gives_the_native_bytes_and_status(self):
        for args in COMMAND_LINES:
            with self.subTest(shown(args)):
                expected = run([NATIVE], args)
                stdout, stderr, status = run(self.command, args)
                self.assertEqual(stderr, expected[1], "standard error")
                self.assertEqual(status, expected[2], "exit status")
                self.assertTrue(stdout == expected[0],
                                f"standard output: {len(stdout)} bytes, the native "
                                f"{len(expected[0])}; first difference at byte "
                                f"{next((i for i, (a, b) in enumerate(zip(stdout, expected[0])) if a != b), min(len(stdout), len(expected[0])))}")

    def test_a_break_leaves_the_list_whole(self):
        # A small pipe that nobody reads holds the run in its writes; the
        # breaks arrive once its first bytes are there, so while the tool
        # itself runs, not while Node starts.
        expected = run([NATIVE], ["WAN", "2000"])
        reader, writer = os.pipe()
        fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)
        with subprocess.Popen(self.command + [b"WAN", b"2000"], stdout=writer,
                              stderr=subprocess.PIPE) as process:
            os.close(writer)
            with os.fdopen(reader, "rb") as output:
                received = output.read(1)
                for sent in (signal.SIGINT, signal.SIGQUIT):
                    process.send_signal(sent)
                received += output.read()
            stderr = process.stderr.read()
            status = process.wait(TIMEOUT)
        self.assertEqual((stderr, status), (expected[1], expected[2]), "standard error, status")
        self.assertTrue(received == expected[0],
                        f"the list after the breaks: {len(received)} bytes, the native "
                        f"{len(expected[0])}")

    def test_too_little_address_space_is_said_in_one_line(self):
        # Node reserves the module's memory in more address space than this.
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))

        stdout, stderr, status = run(self.command, ["WAN", "3"], preexec_fn=limit)
        self.assertEqual((stdout, status), (b"", 126), "standard output, status")
        self.assertRegex(stderr, rb"\Akorvelix: [^\n]+\n\Z", "standard error")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
