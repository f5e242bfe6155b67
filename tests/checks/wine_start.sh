#!/bin/sh
# The first test of a Windows build: starts one Wine server for the whole
# run, with Wine's own background programs, apart from the tests' pipes.
# Started by a test's run instead, they would inherit its output and hold it
# open until the server quit, seconds after every run, and each test would
# start a server of its own. The prefix is made here, once, not within a
# test's time. The server stays a minute after the last program has ended.
#
#   wine_start.sh WINE_RUNNER
set -u
wineserver=/usr/lib/wine/wineserver
if ! [ -x "$wineserver" ]; then
    echo "the Windows tests need Wine: apt-get install wine64"
    exit 1
fi
"$wineserver" -p60 </dev/null >/dev/null 2>&1
"$@" wineboot --init </dev/null >/dev/null 2>&1
echo "Wine server running for ${WINEPREFIX:-$HOME/.wine}"
