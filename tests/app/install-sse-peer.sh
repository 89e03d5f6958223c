#!/usr/bin/env bash
# Installs eventsource-parser, pinned by sse-peer/package.json and package-lock.json beside this
# script, into <folder>/node_modules, for the test that parses the recorded event streams with
# it and with ours (test_app_http, "EventStreamPeer"). Run by hand or by CI (the build target
# "sse-peer" runs it into the build folder); nothing is downloaded at build or test time
# otherwise. Usage: install-sse-peer.sh <folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)/sse-peer"
folder="${1:?usage: install-sse-peer.sh <folder>}"
mkdir -p "$folder"
if ! command -v npm >/dev/null; then
  echo "install-sse-peer.sh: npm is missing (Debian package nodejs); the SSE peer test needs it" >&2
  exit 1
fi
cp "$here/sseevents.mjs" "$folder/"
# Reinstall only when the pinned set changed.
if [ -d "$folder/node_modules/eventsource-parser" ] && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
