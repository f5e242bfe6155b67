#!/bin/sh
# cppcheck on the project's own sources, with the compile commands of this
# build; any finding fails. No --inline-suppr: there is no suppression in the
# sources to honour.
#
#   cppcheck.sh BUILD_DIR SOURCE_DIR unix64|win64
#
# Exit status 77 when cppcheck is missing.
set -u
if ! command -v cppcheck >/dev/null; then
    echo "skipped: needs cppcheck (bash tools/install-needs --which cppcheck names its package)"
    exit 77
fi
case $3 in
win*) library=windows ;;
*) library=posix ;;
esac
sources=$(cd "$2" && pwd)
# From the build folder cppcheck names the sources by their full paths,
# which is what --file-filter matches (from the source folder it would name
# them relative to it).
cd "$1" || exit 1
cppcheck --version
exec cppcheck --project=compile_commands.json --file-filter="$sources/*" \
    --enable=warning,style,performance,portability --std=c++20 --quiet --error-exitcode=1 \
    -j "$(nproc)" --library=googletest --library="$library" --platform="$3" \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]'
