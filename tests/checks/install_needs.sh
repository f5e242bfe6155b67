#!/bin/sh
# Checks the answers tools/install-needs gives CMake at configure: with none
# of the packages' programs on the PATH, --missing names each package that
# --print names for the release preset (whose rows all bring programs),
# --which names each one again by the program it brings, and a preset that
# no row names is refused.
#
#   install_needs.sh SOURCE_DIR
set -u
needs="$1/tools/install-needs"
status=0
bare=$(mktemp -d)
trap 'rm -rf "$bare"' EXIT
# What the script itself runs, and nothing else.
for tool in dirname awk; do
    ln -s "$(command -v "$tool")" "$bare/$tool"
done

printed=$(bash "$needs" --print release | tr ' ' '\n' | sort)
missing=$(PATH=$bare "$(command -v bash)" "$needs" --missing release)
named=$(printf '%s\n' "$missing" | sed 's/ (.*//' | sort)
if [ "$named" != "$printed" ]; then
    echo "FAIL with an empty PATH, --missing release names: $named"
    echo "     not what --print release names: $printed"
    status=1
fi
printf '%s\n' "$missing" | while read -r package brings; do
    program=$(basename "${brings#(}" ")")
    which=$(bash "$needs" --which "$program")
    if [ "$which" != "$package" ]; then
        echo "FAIL --which $program names '$which', not $package"
        exit 1
    fi
done || status=1
if bash "$needs" --missing no-such-preset >/dev/null 2>&1; then
    echo "FAIL --missing no-such-preset succeeds"
    status=1
fi
[ "$status" -ne 0 ] || echo "install-needs: --missing, --which and --print agree for release"
exit "$status"
