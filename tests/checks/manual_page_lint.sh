#!/bin/sh
# Checks the manual page for both of its readers: not one message from
# `mandoc -T lint` (STYLE included), not one warning from man-db's
# `man --warnings`, and a NAME section that man renders with the name line.
#
#   manual_page_lint.sh PAGE
#
# Exit status 77 when mandoc or man is missing.
set -u
page=$1
for tool in mandoc man; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: needs $tool (bash tools/install-needs --which $tool names its package)"
        exit 77
    fi
done

status=0
lint=$(mandoc -T lint "$page" 2>&1)
if [ -n "$lint" ]; then
    printf '%s\n' "$lint"
    echo "FAIL mandoc -T lint has messages for $page"
    status=1
fi
rendered=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$rendered" ]; then
    printf '%s\n' "$rendered"
    echo "FAIL man --warnings warns about $page"
    status=1
fi
if ! man -l "$page" 2>/dev/null | grep -A1 '^NAME$' | grep -q '^ *korvelix .* [a-z]'; then
    echo "FAIL man -l renders no NAME section with the name line"
    status=1
fi
[ "$status" -ne 0 ] || echo "$page: no message from mandoc -T lint or man --warnings"
exit "$status"
