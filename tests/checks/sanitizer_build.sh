#!/bin/sh
# Checks that a sanitizer build is one: a build without the instrumentation
# would pass every test and prove nothing. The tool's own code must call
# into both sanitizers (the _abort handlers are those of
# -fno-sanitize-recover), and the programs must carry AddressSanitizer's
# runtime.
#
#   sanitizer_build.sh NM CORE_LIBRARY PROGRAM...
set -u
nm=$1
core=$2
shift 2

status=0
symbols=$("$nm" "$core") || exit 1
for symbol in ' U __asan_report_load' ' U __ubsan_handle_[a-z_0-9]*_abort$'; do
    if ! printf '%s\n' "$symbols" | grep -q -- "$symbol"; then
        echo "FAIL $core has no '$symbol': not a sanitizer build"
        status=1
    fi
done
for program in "$@"; do
    if ! "$nm" "$program" | grep -q ' T __asan_init$'; then
        echo "FAIL $program carries no AddressSanitizer runtime"
        status=1
    fi
done
[ "$status" -ne 0 ] || echo "instrumented: $core and $*"
exit "$status"
