#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# Tests run offscreen, inside a private D-Bus session and a virtual X display so that
# tests of desktop services have a bus and a screen of their own.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh"
build="${MIVEL_BUILD_DIR:-$top/build}"
# Independent peers from npm that tests compare against (pinned by lock files).
cmake --build "$build" --target sse-peer
cmake --build "$build" --target mailauth-peer
cmake --build "$build" --target gmail-types-peer
cmake --build "$build" --target bcbp-peer
# The text normalization oracles: npm number-word converters (pinned by their lock file).
cmake --build "$build" --target textnorm-oracles
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@" || status=$?
# A whole run goes on with the fast set under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/); a run narrowed by ctest arguments stays narrow.
if [ $# -eq 0 ]; then
  "$top/scripts/sanitize.sh" asan || status=$?
fi
# The failures again, last, so that the end of a long log names them.
for failed in "$build/Testing/Temporary/LastTestsFailed.log" \
              "$top/build-asan/Testing/Temporary/LastTestsFailed.log"; do
  if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
    echo "Failed in $(basename "$(dirname "$(dirname "$(dirname "$failed")")")"):"
    sed 's/^/  /' "$failed"
  fi
done
exit "$status"
