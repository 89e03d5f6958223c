#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app. Arguments are passed to mivel.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh"
exec "${MIVEL_BUILD_DIR:-$top/build}/Mivan/mivel" "$@"
