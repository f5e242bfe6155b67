#!/bin/sh
# Checks that the static korvelix is hardened as release/Hardening.cmake
# builds it. hardening-check misreads a static PIE (it takes the missing
# program interpreter for a missing PIE), so this reads the file itself:
#   static-pie  ELF type DYN (a PIE) with no INTERP segment: it relocates
#               itself and gets address-space randomisation; BIND_NOW in
#               its dynamic section and a GNU_RELRO segment: its relocations
#               are all made at start-up and then made read-only
#   static      where the toolchain has no static-PIE start file (Debian's
#               armhf and s390x): ELF type EXEC, no INTERP, no dynamic
#               section, so nothing is bound late; GNU_RELRO all the same
# and in both the canary of -fstack-protector-strong: one of the tool's own
# functions (one that OBJECT... define, clones such as .isra.0 included)
# calls __stack_chk_fail. Its presence in the symbol table alone proves
# nothing: the C library's own functions bring it into every static program.
#
#   static_hardening.sh READELF OBJDUMP NM static-pie|static EXECUTABLE OBJECT...
#
# Exit status 77 when one of the binutils is missing.
set -u
readelf=$1 objdump=$2 nm=$3 kind=$4 program=$5
shift 5
for tool in "$readelf" "$objdump" "$nm"; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: needs $tool, which binutils brings"
        exit 77
    fi
done

status=0
fail() {
    echo "FAIL $program: $*"
    status=1
}
header=$("$readelf" -h "$program") || exit 1
segments=$("$readelf" -l -W "$program") || exit 1
dynamic=$("$readelf" -d -W "$program") || exit 1
type=$(printf '%s\n' "$header" | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')

case $kind in
static-pie)
    echo "expected: a static PIE"
    [ "$type" = DYN ] || fail "ELF type $type, not DYN: not a PIE"
    if ! printf '%s\n' "$dynamic" | grep -Eq '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW'; then
        fail "no BIND_NOW in the dynamic section: symbols are bound late"
    fi
    ;;
static)
    echo "expected: plain static, as this toolchain cannot link a static PIE"
    [ "$type" = EXEC ] || fail "ELF type $type, not EXEC"
    if ! printf '%s\n' "$dynamic" | grep -q 'no dynamic section'; then
        fail "a dynamic section in a plain static executable"
    fi
    ;;
*)
    echo "usage: static_hardening.sh READELF OBJDUMP NM static-pie|static EXECUTABLE OBJECT..."
    exit 2
    ;;
esac
if printf '%s\n' "$segments" | grep -q '^ *INTERP '; then
    fail "an INTERP segment: it is started by a dynamic loader"
fi
printf '%s\n' "$segments" | grep -q '^ *GNU_RELRO ' || fail "no GNU_RELRO segment"

# The canary. i386's position-independent code calls __stack_chk_fail_local.
if ! "$nm" "$program" | grep -Eq ' T __stack_chk_fail(_local)?$'; then
    fail "no __stack_chk_fail in the symbol table"
fi
own_names=$(mktemp "${TMPDIR:-/tmp}/korvelix-own.XXXXXX")
trap 'rm -f "$own_names"' EXIT
"$nm" --defined-only "$@" | awk 'NF == 3 && $2 ~ /^[TtWw]$/ { print $3 }' |
    LC_ALL=C sort -u >"$own_names"
guarded=$("$objdump" -d --no-show-raw-insn "$program" |
    awk '/^[0-9a-f]+ <[^>]+>:$/ { name = substr($2, 2, length($2) - 3); sub(/\..*/, "", name) }
         /<__stack_chk_fail(_local)?>$/ && name != "" { print name }' |
    LC_ALL=C sort -u | LC_ALL=C comm -12 - "$own_names")
own=$(wc -l <"$own_names")
[ "$own" -gt 0 ] || fail "no function defined in $*"
if [ -n "$guarded" ]; then
    echo "canary checked in:" $guarded
else
    fail "none of the $own functions of $* calls __stack_chk_fail: no stack protector"
fi

if [ "$status" -eq 0 ]; then
    echo "$(basename "$program"): ELF type $type, no INTERP, GNU_RELRO$(
        [ "$kind" = static-pie ] && echo ", BIND_NOW"), stack protector"
fi
exit "$status"
