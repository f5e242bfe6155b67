#!/bin/sh
# The first and last tests of the MinGW-w64 coverage build, whose programs
# ran under Wine and wrote gcov's counts beside their objects.
#
#   coverage_gcov.sh reset BUILD_DIR                  before every other test:
#                                                     no counts of earlier runs
#   coverage_gcov.sh report BUILD_DIR SRC_DIR GCOV    after them: the line and
#                                                     branch coverage of the
#                                                     tool's own code, printed
#
# The tool's own code is generator/, runtime/ and main.cpp, not their tests,
# their printers or the scripted platform; lines that end in
# `// unreachable: REASON` are left out, as in the Linux report
# (tests/checks/coverage.py). The figures are printed, not judged: they show
# which of the Windows platform's paths no test takes. The line-by-line view
# is BUILD_DIR/coverage/index.html.
set -u
mode=$1
build=$(cd "$2" && pwd)

if [ "$mode" = reset ]; then
    find "$build" -name '*.gcda' -delete
    exit 0
fi
if ! command -v gcovr >/dev/null; then
    echo "skipped: needs gcovr (bash tools/install-needs --which gcovr names its package)"
    exit 77
fi
gcov=$4
cd "$3" || exit 1
report() {
    gcovr --root . --object-directory "$build" --gcov-executable "$gcov" \
        --filter '^generator/' --filter '^runtime/' --filter '^main\.cpp$' \
        --exclude '.*_test\.cpp$' --exclude '.*/test_printers\.h$' \
        --exclude '.*/platform_scripted\.(cpp|h)$' \
        --exclude-lines-by-pattern '.*// unreachable: .*' \
        --exclude-throw-branches --exclude-unreachable-branches "$@"
}
echo "== Lines (Missing: the lines no test runs)"
report --txt || exit 1
echo "== Branches (Missing: the lines with a branch no test takes)"
report --txt --branches || exit 1
mkdir -p "$build/coverage"
report --html-details "$build/coverage/index.html" || exit 1
echo "line by line: $build/coverage/index.html"
marked=$(grep -rn --include='*.cpp' --include='*.h' '// unreachable: ' generator runtime main.cpp |
    grep -v -e '_test\.cpp:' -e 'platform_scripted\.' -e 'test_printers\.h:' -e 'platform_posix\.')
echo "== $(printf '%s\n' "$marked" | grep -c .) lines marked unreachable, left out of the figures:"
printf '%s\n' "$marked" | sed 's/^/  /; s/:\([0-9]*\):.*\/\/ unreachable: */:\1: /'

