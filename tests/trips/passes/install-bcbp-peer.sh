#!/usr/bin/env bash
# Installs the npm "bcbp" encoder and decoder, pinned by bcbp-peer/package.json and
# package-lock.json beside this script, into <folder>/node_modules, for the boarding pass test
# that reads its texts with ours (test_trippasses, "BcbpPeer"). Run by hand or by CI (the build
# target "bcbp-peer" runs it into the build folder); nothing is downloaded at build or test
# time otherwise. Usage: install-bcbp-peer.sh <folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)/bcbp-peer"
folder="${1:?usage: install-bcbp-peer.sh <folder>}"
mkdir -p "$folder"
if ! command -v npm >/dev/null; then
  echo "install-bcbp-peer.sh: npm is missing (Debian package nodejs); the BCBP peer test needs it" >&2
  exit 1
fi
cp "$here/passes.mjs" "$folder/"
if [ -d "$folder/node_modules/bcbp" ] && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
