#!/usr/bin/env bash
# The long form of the fuzz targets (tests/fuzz/): each runs for a number of executions
# (10 million unless told) instead of CI's few seconds, one after the other, and the table says
# how many inputs ran, how fast, and how many crashes, hangs, leaks or sanitizer reports it
# found (each left as <work>/<target>/crash-*, timeout-*, leak-* or oom-* to replay). A run
# stops at its first finding, as libFuzzer does.
# Usage: fuzz-long.sh <work folder> [executions=10000000] [target ...]   (default: every target)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runner="$here/../tests/fuzz/run-fuzz.sh"
work="${1:?usage: fuzz-long.sh <work folder> [executions] [target ...]}"
runs="${2:-10000000}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/../tests/fuzz/fuzz_*.cpp; do
    t="$(basename "$f" .cpp)"
    targets+=("${t#fuzz_}")
  done
fi
mkdir -p "$work"
findings() { ls "$work/$1"/crash-* "$work/$1"/timeout-* "$work/$1"/leak-* "$work/$1"/oom-* 2>/dev/null | wc -l; }
printf '%-14s %14s %10s %10s %9s  %s\n' target executions "exec/s" seconds findings result
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  before=$(findings "$t")
  start=$(date +%s)
  MIVEL_FUZZ_RUNS="$runs" bash "$runner" "$t" "$work" > "$work/$t/long.log" 2>&1
  rc=$?
  seconds=$(( $(date +%s) - start ))
  found=$(( $(findings "$t") - before ))
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/long.log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t/long.log" | tail -n 1)
  result=ok
  [ "$rc" -ne 0 ] && { result="failed (see $work/$t/long.log)"; failed=1; }
  printf '%-14s %14s %10s %10s %9s  %s\n' "$t" "${units:-0}" "${rate:-0}" "$seconds" "$found" "$result"
done
exit "$failed"
