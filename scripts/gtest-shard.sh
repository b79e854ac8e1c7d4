#!/usr/bin/env bash
# Runs one shard of a GoogleTest program for ctest (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX come from
# the test's environment) and passes its output through. When the shard fails, its last lines name the
# tests to blame: gtest's own "[  FAILED  ]" lines for tests that failed; "[  CRASHED ]" for a test that
# ended the process (crash, sanitizer report, watchdog); and when the failure came after the last test
# (a leak found at exit), the shard's tests are run again one per process until one fails alone.
# Usage: scripts/gtest-shard.sh PROGRAM [gtest arguments...]
set -uo pipefail
prog=$1
shift
log=$(mktemp "${TMPDIR:-/tmp}/px-shard.XXXXXX")
trap 'rm -f "$log"' EXIT

"$prog" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
((rc == 0)) && exit 0

# The test started last and not finished (a test's own output may precede gtest's marks on a line).
running=$(sed -n -e 's/.*\[ RUN      \] \([^ ]*\).*/\1/p' -e 's/.*\[ \{1,7\}\(OK\|FAILED\|SKIPPED\) \{1,2\}\] .*//p' "$log" |
          tail -n 1)
if [ -n "$running" ]; then
  echo "[  CRASHED ] $running (the shard ended inside this test, status $rc)"
  exit "$rc"
fi
if grep -q '^\[  FAILED  \] ' "$log"; then
  exit "$rc"
fi
# Every test ended well, yet the process failed: find the test that fails in a process of its own.
mapfile -t ran < <(sed -n 's/.*\[ \{7\}OK \] \([^ ]*\) (.*/\1/p' "$log")
echo "The shard failed (status $rc) after its tests passed; running them one per process:"
for t in "${ran[@]}"; do
  if ! out=$(env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX "$prog" "$@" --gtest_filter="$t" 2>&1); then
    printf '%s\n' "$out"
    echo "[  FAILED  ] $t (fails in a process of its own)"
    exit "$rc"
  fi
done
echo "No test of the shard fails alone (${#ran[@]} run): the failure comes from tests run together or from"
echo "the program's start or end."
exit "$rc"
