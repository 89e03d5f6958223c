#!/usr/bin/env bash
# Installs @googleapis/gmail and TypeScript, pinned by gmail-types-peer/package.json and
# package-lock.json beside this script, into <folder>, with the loopback Gmail API's fixtures, for
# the test that type-checks those answers against Google's own Gmail API types. Run by hand or by
# CI (the build target "gmail-types-peer"). Usage: install-gmail-types-peer.sh <folder>
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
here="$root/gmail-types-peer"
folder="${1:?usage: install-gmail-types-peer.sh <folder>}"
mkdir -p "$folder/fixtures"
if ! command -v npm >/dev/null; then
  echo "install-gmail-types-peer.sh: npm is missing (Debian package nodejs)" >&2
  exit 1
fi
cp "$here/check.ts" "$here/tsconfig.json" "$folder/"
if [ -d "$folder/node_modules/@googleapis/gmail" ] && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
