#!/bin/sh
# Checks Windows executables: every DLL one names is one that Windows itself
# provides (one in Wine's system32), and each keeps address-space
# randomisation, high-entropy addresses and DEP.
#
#   windows_dlls.sh OBJDUMP EXE...
#
# Exit status 77 when the objdump is missing or Wine has no prefix yet.
set -u
objdump=$1
shift
system32=${WINEPREFIX:-$HOME/.wine}/drive_c/windows/system32
if ! [ -x "$objdump" ]; then
    echo "skipped: needs $objdump, which MinGW-w64 brings"
    exit 77
fi
if ! [ -d "$system32" ]; then
    echo "skipped: no Wine prefix with $system32 (it is made by the first Wine run)"
    exit 77
fi

status=0
for exe in "$@"; do
    headers=$("$objdump" -p "$exe") || exit 1
    dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
    for dll in $dlls; do
        if [ -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            echo "FAIL $exe needs $dll, which Windows does not provide"
            status=1
        fi
    done
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        if ! printf '%s\n' "$headers" | grep -q "^[[:space:]]*$flag\$"; then
            echo "FAIL $exe lacks $flag in its DllCharacteristics"
            status=1
        fi
    done
    echo "$(basename "$exe"): needs" $dlls
done
exit "$status"
