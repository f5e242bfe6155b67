#!/bin/sh
# Checks the dynamic korvelix (the .deb's) with Debian's hardening-check: a
# PIE, the stack protector, read-only relocations and immediate binding.
# Two of its checks are left out, as they can't pass whatever the flags:
#   --nocfprotection  Debian 12's start files (crt1.o, crti.o, ...) carry no
#                     CET marking, so the linker drops the control-flow
#                     protection note that -fcf-protection gives the tool's
#                     own objects;
#   --nofortify       hardening-check wants a call to a checked __*_chk
#                     function. The only C library functions the tool calls
#                     that have one are memcpy, memmove, memset and poll,
#                     and at each call the compiler either proves the size
#                     safe or can't see the buffer's, and keeps the plain
#                     call: hardening-check reports "only unprotected
#                     functions found". The test compile_flags checks that
#                     -D_FORTIFY_SOURCE=2 is used all the same.
#
#   dynamic_hardening.sh EXECUTABLE
#
# Exit status 77 when hardening-check is missing.
set -u
if ! command -v hardening-check >/dev/null; then
    echo "skipped: needs hardening-check (bash tools/install-needs --which hardening-check names its package)"
    exit 77
fi
exec hardening-check --nocfprotection --nofortify "$1"
