#!/bin/sh
# Runs cpack for a package target: under umask 022, whatever the caller's
# (release/Packaging.cmake says why), and the .rpm, whose rpmbuild takes no
# folder with a blank in its name, in a fresh folder without one, from which
# the package is moved here. The bytes are the same.
#
#   cpack.sh CPACK GENERATOR CONFIG
set -eu
umask 022
cpack=$1 generator=$2 config=$3
case $generator:$PWD in
RPM:*" "*)
    made=$(mktemp -d /tmp/korvelix-rpm.XXXXXX)
    trap 'rm -rf "$made"' EXIT
    "$cpack" -G RPM --config "$config" -B "$made"
    mv "$made"/*.rpm .
    ;;
*)
    exec "$cpack" -G "$generator" --config "$config"
    ;;
esac
