"""The harness's answer to Wine failing to start a program: a run of the
Windows build that ends with status 1 and writes nothing is started again,
at most WINE_STARTS runs in all, and the log says so; the tool's own outcomes,
runs whose output is not read and every run on Linux are taken as they
come. The failed starts come from a runner that ends with status 1 and no
word for its first starts, as Wine does, then runs the tool as usual."""

import contextlib
import io
import os
import shlex
import subprocess
import tempfile

import harness
from harness import (TOO_MANY, TestCase, check_outcome, check_table, for_platform, listing,
                     main, run)

RUN, START_FAILS = 0, 1
RUNNER = harness.RUNNER  # what runs the tool once a start is let through


class FailedStarts(TestCase):
    def runner_failing(self, failures):
        """A runner whose first `failures` starts end as a failed Wine start
        does; its count of starts is read with `starts`."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.count = os.path.join(folder.name, "starts")
        script = os.path.join(folder.name, "runner")
        with open(script, "w") as runner:
            runner.write(f"""#!/bin/sh
count=$(($(cat {self.count} 2>/dev/null || echo 0) + 1))
echo $count > {self.count}
[ $count -gt {failures} ] || exit 1
exec {shlex.join(RUNNER)} "$@"
""")
        os.chmod(script, 0o755)
        harness.RUNNER = [script]
        self.addCleanup(setattr, harness, "RUNNER", RUNNER)

    def starts(self):
        with open(self.count) as count:
            return int(count.read())

    def test_failed_starts(self):
        WAN_3 = listing(b"WAN", 3)

        def check(failures, args, popen, expected, starts, said):
            self.runner_failing(failures)
            with contextlib.redirect_stderr(io.StringIO()) as log:
                outcome = run(args, **popen)
            check_outcome(self, f"korvelix {' '.join(args)}, {failures} starts failing", outcome,
                          expected)
            self.assertEqual(self.starts(), starts, "the runner's count of starts")
            self.assertEqual([line.split("; ")[-1] for line in log.getvalue().splitlines()],
                             said)

        NOT_READ = dict(stdout=subprocess.DEVNULL)
        check_table(self, for_platform([
            # Started again until the tool runs, and said each time.
            (1, ["WAN", "3"], {}, (WAN_3, b"", RUN), 2, ["starting it again (2 of 3)"],
             "windows"),
            (2, ["WAN", "3"], {}, (WAN_3, b"", RUN), 3,
             ["starting it again (2 of 3)", "starting it again (3 of 3)"], "windows"),
            # The third failed start is the outcome.
            (5, ["WAN", "3"], {}, (b"", b"", START_FAILS), 3,
             ["starting it again (2 of 3)", "starting it again (3 of 3)"], "windows"),
            # Nothing is retried where it could be the tool's: output not
            # read, or on Linux.
            (1, ["WAN", "3"], NOT_READ, (None, b"", START_FAILS), 1, [], "windows"),
            (1, ["WAN", "3"], {}, (b"", b"", START_FAILS), 1, [], "linux"),
            # The tool's own status 1 comes with lines; it runs once.
            (0, ["1", "2", "3"], {}, (TOO_MANY, b"", 1), 1, [], None),
        ]), check)


if __name__ == "__main__":
    main()
