#!/bin/sh
# Runs cpack for a package target: under umask 022, whatever the caller's
# (cmake/Packaging.cmake says why), and the .rpm, whose rpmbuild takes no
# folder with a blank in its name, in a fresh folder without one, from which
# the package and its checksum file (which names the package alone) are
# moved here. The bytes are the same.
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
    mv "$made"/*.rpm "$made"/*.rpm.sha256 .
    ;;
*)
    exec "$cpack" -G "$generator" --config "$config"
    ;;
esac
