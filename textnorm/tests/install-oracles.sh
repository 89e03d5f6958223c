#!/usr/bin/env bash
# Installs the npm number-word converters pinned by oracles/package.json and
# package-lock.json into <folder>/node_modules for the textnorm_npm_oracles test (which is
# skipped when they are absent). Run by the build target "textnorm-oracles"; nothing is
# downloaded at build or test time otherwise. Usage: install-oracles.sh <folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)/oracles"
folder="${1:?usage: install-oracles.sh <folder>}"
mkdir -p "$folder"
command -v npm >/dev/null || { echo "install-oracles.sh: npm is missing (Debian package nodejs)" >&2; exit 1; }
cp "$here/oracle.cjs" "$here/lang-oracle.mjs" "$folder/"
if [ -d "$folder/node_modules/number-to-words" ] && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
