#!/bin/sh
# The answers of a cross build's replay driver for every input of a corpus,
# run under its emulator, must be the native driver's, line for line.
#
#   replay_matches_native.sh number|command CORPUS NATIVE_DRIVER CROSS_COMMAND...
set -eu
kind=$1 corpus=$2 native=$3
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/korvelix-replay.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The inputs in one order for both, whatever the folder listing gives.
find "$corpus" -type f | LC_ALL=C sort >"$work/inputs"
[ -s "$work/inputs" ] || { echo "no inputs in $corpus"; exit 1; }
# Each driver's whole run ends by a deadline of its own, which names it.
tr '\n' '\0' <"$work/inputs" | timeout 240 xargs -0 "$native" "$kind" >"$work/native" ||
    { echo "the native driver failed or had not ended after 240 s"; exit 1; }
tr '\n' '\0' <"$work/inputs" | timeout 240 xargs -0 "$@" "$kind" >"$work/cross" ||
    { echo "the cross driver ($*) failed or had not ended after 240 s"; exit 1; }
if ! cmp -s "$work/native" "$work/cross"; then
    echo "answers differ from the native build's:"
    diff "$work/native" "$work/cross" | head -n 40
    exit 1
fi
echo "$(wc -l <"$work/native") inputs, the same answers as the native build"
