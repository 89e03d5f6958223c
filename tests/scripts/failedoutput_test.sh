#!/bin/sh
# The closing part of the test command's log: from a run CTest 3.25 recorded (failed-run/: a
# parameterised case that failed, and a case whose own output holds the log's markers), the end
# of what each failed test printed, its failure message included.
set -eu
script="$1"
run="$(dirname "$0")/failed-run"
got=$("$script" "$run/LastTest.log" "$run/LastTestsFailed.log")
fail=0
expect() {
  if printf '%s\n' "$got" | grep -qxF -- "$1"; then echo "ok: $1"; else echo "FAIL: no line \"$1\""; fail=1; fi
}
expect "--- the end of what Notices.TellsOnce printed:"
expect "told twice"
expect "--- the end of what LightAndDark/ChooserInSettings.ItsChosenRowReads/Dark  # GetParam() = true printed:"
expect '    Which is: "cmake_install.cmake"'
expect " 1 FAILED TEST"
# Each test's own part only: nothing of the cases that passed.
if printf '%s\n' "$got" | grep -q "Notices.Passes (\|ItsChosenRowReads/Light ("; then
  echo "FAIL: output of a test that passed"; fail=1
fi
[ "$fail" -eq 0 ] || printf '%s\n' "$got"
exit $fail
