#!/usr/bin/env bash
# Runs a test program under wine and counts its run only once the program said
# its last line. A wine process whose wineserver goes away (someone ran
# `wineserver -k` on the same prefix, or the server died) ends at once without
# a word: with code 1 while it was starting, with code 0 once it was running.
# The second would pass as success, so a run that ends with code 0 before its
# closing line fails here. A run that ends before its closing line says so,
# with its code and how much it printed.
#
# Usage: wine_test_run.sh <closing line, extended regex> <wine> <program> [arguments]
# A GoogleTest listing (--gtest_list_tests, for test discovery) is run as it is.
set -uo pipefail
closing=$1
shift
for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
code=${PIPESTATUS[0]}
# Wine now and then fails to start a program under a full load of parallel
# starts: it ends with code 1 before the program printed a byte (GoogleTest
# prints its first line before any test runs). Such a program never ran, so it
# is started once more, said in the log; the second run's result is the one
# that counts, and it too must reach its closing line.
if [ "$code" != 0 ] && [ ! -s "$output" ]; then
  echo "wine_test_run: $(basename -- "$2") ended with code $code before printing anything;" \
    "starting it once more"
  "$@" 2>&1 | tee "$output"
  code=${PIPESTATUS[0]}
fi
if ! grep -Eq "$closing" "$output"; then
  echo "wine_test_run: $(basename -- "$2") ended with code $code before its closing line," \
    "after $(wc -c <"$output") bytes of output"
  [ "$code" = 0 ] && code=1
fi
exit "$code"
