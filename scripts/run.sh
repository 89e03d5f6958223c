#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app. Arguments are passed to mivel.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh"
exe="${MIVEL_BUILD_DIR:-$top/build}/Mivan/mivel"
# Outside a test run, this build becomes the handler of "mivel:" links.
test_run=0
for arg in "$@"; do
  case "$arg" in --snapshot|--design*|--selftest*|--record*) test_run=1 ;; esac
done
[ "$test_run" -eq 1 ] || "$top/scripts/install-desktop-entry.sh" "$exe"
exec "$exe" "$@"
