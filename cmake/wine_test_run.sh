#!/usr/bin/env bash
# Runs a test program under wine and counts its run only once the program said
# its last line. A wine process whose wineserver goes away (someone ran
# `wineserver -k` on the same prefix, or the server died) ends at once without
# a word: with code 1 while it was starting, with code 0 once it was running.
# The second would pass as success, so a run that ends with code 0 before its
# closing line fails here. A run that ends before its closing line says so,
# with its code and how much it printed (code 1 and nothing printed is also how
# a process ends that lost its server while it started).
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
if ! grep -Eq "$closing" "$output"; then
  echo "wine_test_run: $(basename -- "$2") ended with code $code before its closing line," \
    "after $(wc -c <"$output") bytes of output"
  [ "$code" = 0 ] && code=1
fi
exit "$code"
