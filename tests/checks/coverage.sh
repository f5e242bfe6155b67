#!/bin/sh
# The coverage build's first and last tests.
#
#   coverage.sh reset BUILD_DIR           before every other test: no counts
#                                         of earlier runs
#   coverage.sh report BUILD_DIR SRC_DIR  after them: the line and branch
#                                         coverage of the tool's code, printed
#                                         and in BUILD_DIR/coverage/index.html
#
# The report is printed, not judged: it shows which paths no test takes.
# Exit status 77 when gcovr or gcov-tool is missing.
set -u
mode=$1
build=$(cd "$2" && pwd)
# blackbox_faults spoils the tool's own writes on purpose: file-size limits
# of a few bytes and errors injected by strace into chosen write calls, the
# count file's among them. A count file written there is cut short, and every
# later run would fail to merge into it. So each of its runs writes its
# counts apart (GCOV_PREFIX, tests/CMakeLists.txt), in a folder named by its
# process id, and those of each run that gcov-tool reads without a
# complaint are merged here. The tool's objects are all in the top
# CMakeFiles/.
faults=$build/gcov-faults

if [ "$mode" = reset ]; then
    find "$build" -name '*.gcda' -delete
    rm -rf "$faults" "$build/gcov-errors.txt"
    exit 0
fi

for tool in gcovr gcov-tool; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: needs $tool (apt-get install gcovr gcc)"
        exit 77
    fi
done
merged=0 spoiled=0
for run in "$faults"/*/; do
    [ -d "$run" ] || continue
    rm -rf "$faults.merged"
    if gcov-tool merge -o "$faults.merged" "$build/CMakeFiles" \
        "$run${build#/}/CMakeFiles" >/dev/null 2>"$faults.complaints" &&
        ! [ -s "$faults.complaints" ]; then
        cp -r "$faults.merged/." "$build/CMakeFiles/"
        merged=$((merged + 1))
    else
        spoiled=$((spoiled + 1))
    fi
done
echo "== blackbox_faults: the counts of $merged runs merged, $spoiled runs left out (cut short)"
if [ -s "$build/gcov-errors.txt" ]; then
    echo "== libgcov:"
    sort "$build/gcov-errors.txt" | uniq -c
fi

# The tool's own code only, not its tests. Branches that exist only for
# exceptions thrown through a call (the unwinding after a failed allocation)
# are left out: no test can take them, and they would hide the real ones.
cd "$3" || exit 1
report() {
    gcovr --root . --object-directory "$build" --filter '^generator/' --filter '^runtime/' \
        --filter '^main\.cpp$' --exclude '.*_test\.cpp$' --exclude-throw-branches \
        --exclude-unreachable-branches -j "$(nproc)" "$@"
}
echo "== Lines (Missing: the lines no test runs)"
report --txt || exit 1
echo "== Branches (Missing: the lines with a branch no test takes)"
report --txt --branches || exit 1
mkdir -p "$build/coverage"
report --html-details "$build/coverage/index.html" || exit 1
echo "line by line: $build/coverage/index.html"
