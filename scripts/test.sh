#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# Tests run offscreen, inside a private D-Bus session and a virtual X display so that
# tests of desktop services have a bus and a screen of their own.
# At its end it says how long each stage took.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
stages=()
stage_start=$SECONDS
stage_done() {
  local took=$((SECONDS - stage_start))
  stages+=("$(printf '%-44s %3d min %02d s' "$1" $((took / 60)) $((took % 60)))")
  stage_start=$SECONDS
}
"$top/scripts/build.sh"
stage_done "Packages, configure, build and test peers"
build="${MIVEL_BUILD_DIR:-$top/build}"
# A whole run (no ctest arguments) ends with the fast set under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/); a run narrowed by ctest arguments stays narrow.
whole=0
[ $# -eq 0 ] && whole=1
sanitizer_build_pid=""
sanitizer_build_log=""
if [ "$whole" -eq 1 ]; then
  # The sanitizer build takes about 4 GB more, and the compile cache grows with it. On a disk short
  # of that margin the main build's compiled objects and their debug information go first: the
  # tests run its programs, which stay, and a later build compiles them again (from the cache,
  # where it holds them).
  . "$top/scripts/disk.sh"
  have=$(free_kb "$build")
  if [ "${have:-0}" -lt 16000000 ]; then
    echo "Only $((have / 1024)) MB free: the main build's objects are removed before the sanitizer build."
    find "$build" -type f \( -name '*.o' -o -name '*.dwo' \) -delete
    echo "Now $(($(free_kb "$build") / 1024)) MB free."
  fi
fi
# The independent peers from npm that tests compare against (pinned by lock files) came with the
# build: each is a part of the test program that uses it, or of every full build. A peer test
# that finds no peer fails.
export QT_QPA_PLATFORM=offscreen
# Counted before OMP_THREAD_LIMIT is set: nproc reads that variable and would say 1.
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
echo "Tests run $cores at a time."
# OpenMP programs (Tesseract, in the tests' own screen reading and as a program) on one thread
# each: side by side with every other test, their threads wait on one another for minutes.
export OMP_THREAD_LIMIT=1
if [ "$whole" -eq 1 ]; then
  # The sanitizer build runs beside the tests, at the lowest priority, on the cores the tests leave
  # idle (many of them wait on timers and windows): with fewer jobs than cores, and no more than the
  # memory holds beside the tests (about 3 GB a job).
  cores_now=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
  avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  beside=$(( cores_now / 2 ))
  by_memory=$(( avail_kb / 3000000 ))
  [ "$by_memory" -lt "$beside" ] && beside=$by_memory
  [ "$beside" -ge 1 ] || beside=1
  sanitizer_build_log="$(mktemp "${TMPDIR:-/tmp}/mivel-sanitizer-build.XXXXXX")"
  echo "The sanitizer build runs beside the tests ($beside jobs); its output: $sanitizer_build_log"
  MIVEL_SANITIZE_BUILD_ONLY=1 MIVEL_SANITIZE_JOBS="${MIVEL_SANITIZE_JOBS:-$beside}" \
    nice -n 19 "$top/scripts/sanitize.sh" asan >"$sanitizer_build_log" 2>&1 &
  sanitizer_build_pid=$!
fi
cd "$build"
status=0
# The end-to-end and desktop tests run side by side, each on a desktop of its own, as many at
# once as build/desktops.json allows (the build's test files name it: see tests/CMakeLists.txt).
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
  ctest --output-on-failure --parallel "$cores" --timeout 300 "$@" || status=$?
stage_done "Tests"
# An end-to-end run drives a real desktop, and on a loaded machine one of them can now and then miss
# a wait of its own. When only such runs failed, they run once more with the machine quieter; a fault
# that fails again fails the whole run, and one that passes the second time is named at the end.
failed_log="$build/Testing/Temporary/LastTestsFailed.log"
# Every ctest call, a listing too, writes LastTest.log anew: what the tests printed is kept apart.
output_log="$build/Testing/Temporary/WholeRunOutput.log"
cp "$build/Testing/Temporary/LastTest.log" "$output_log" 2>/dev/null || true
again=""
if [ "$status" -ne 0 ] && [ -s "$failed_log" ]; then
  e2e=$(ctest -N -L '^e2e$' | sed -n 's/^ *Test *#[0-9]*: //p')
  only_e2e=1
  while IFS=: read -r _ name; do
    grep -qxF "$name" <<<"$e2e" || only_e2e=0
  done <"$failed_log"
  if [ "$only_e2e" -eq 1 ]; then
    again=$(cut -d: -f2 "$failed_log" | tr '\n' ' ')
    echo "Only end-to-end runs failed ($again); running them once more."
    status=0
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
      ctest --rerun-failed --output-on-failure --parallel 4 --timeout 300 || status=$?
    cp "$build/Testing/Temporary/LastTest.log" "$output_log" 2>/dev/null || true
    stage_done "End-to-end runs that failed, once more"
  fi
fi
# What a failed test printed last, kept from its log before another run overwrites it.
failures_output=""
if [ "$status" -ne 0 ] && [ -s "$failed_log" ]; then
  failures_output=$("$top/scripts/failed-output.sh" "$output_log" "$failed_log" 3 25 || true)
fi
# A whole run goes on with the fast set under the sanitizers, once their build is done.
if [ "$whole" -eq 1 ]; then
  sanitized=0
  if ! wait "$sanitizer_build_pid"; then
    echo "The sanitizer build beside the tests failed; what it printed last:"
    tail -40 "$sanitizer_build_log"
  fi
  rm -f "$sanitizer_build_log"
  stage_done "Sanitizer build's rest, after the tests"
  # Builds what is still missing (all of it, when the build beside the tests failed), then runs.
  "$top/scripts/sanitize.sh" asan || sanitized=$?
  stage_done "Sanitizer fast set"
  asan_failed="$top/build-asan/Testing/Temporary/LastTestsFailed.log"
  if [ "$sanitized" -ne 0 ]; then
    status=$sanitized
    if [ -s "$asan_failed" ]; then
      failures_output+=$'\n'$("$top/scripts/failed-output.sh" "$top/build-asan/Testing/Temporary/LastTest.log" \
        "$asan_failed" 3 25 || true)
    fi
  fi
fi
# The failures again, last, so that the end of a long log names them.
for failed in "$build/Testing/Temporary/LastTestsFailed.log" \
              "$top/build-asan/Testing/Temporary/LastTestsFailed.log"; do
  if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
    echo "Failed in $(basename "$(dirname "$(dirname "$(dirname "$failed")")")"):"
    sed 's/^/  /' "$failed"
  fi
done
if [ -n "$again" ]; then
  echo "End-to-end runs that failed in the whole run and were run once more: $again"
fi
if [ -n "$failures_output" ]; then
  echo "$failures_output"
fi
echo "Time taken:"
printf '  %s\n' "${stages[@]}"
total=$SECONDS
printf '  %-44s %3d min %02d s\n' "All" $((total / 60)) $((total % 60))
exit "$status"
