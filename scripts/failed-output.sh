#!/usr/bin/env bash
# The end of what each failed test printed, read from CTest's log of a run:
#   scripts/failed-output.sh LOG FAILED [TESTS [LINES]]
# LOG is the run's Testing/Temporary/LastTest.log, FAILED its LastTestsFailed.log ("number:name"
# a line). For each of the first TESTS failures (3) it prints a heading and the last LINES lines
# (25) the test printed.
# CTest names a test's part in the log "<n>/<total> Test: <name>", then "Output:" and a rule, what
# the test printed, and "<end of output>" followed by "Test time = ...". Names are matched as
# text: a parameterised case's name ("Suite/Case.Name/Dark  # GetParam() = true") holds
# characters a pattern would read otherwise.
set -euo pipefail
log="$1"
failed="$2"
tests="${3:-3}"
lines="${4:-25}"
while IFS=: read -r _ name || [ -n "${name:-}" ]; do
  [ -n "$name" ] || continue
  echo "--- the end of what $name printed:"
  awk -v name="$name" '
    state == 0 { at = index($0, " Test: "); if (at > 0 && substr($0, at + 7) == name) state = 1; next }
    state == 1 { if ($0 == "Output:") { getline; state = 2; held = 0 } next }
    state == 2 {
      # "<end of output>" ends the output only when the test time follows it: a test may print
      # the words itself.
      if (held && $0 ~ /^Test time = /) exit
      if (held) print last
      if ($0 == "<end of output>") { held = 1; last = $0; next }
      held = 0
      print
    }' "$log" | tail -n "$lines"
  name=""
done < <(head -n "$tests" "$failed")
