#!/usr/bin/env bash
# Installs the official MCP TypeScript SDK, pinned by package.json and package-lock.json beside
# this script, into <folder>/node_modules. The tool-socket tests run it with node as an
# independent MCP client of the bridges. Usage: setup-npm.sh <folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
folder="${1:?usage: setup-npm.sh <folder>}"
mkdir -p "$folder"
if ! command -v npm >/dev/null; then
  echo "setup-npm.sh: npm is missing (Debian package nodejs); the MCP client tests need it" >&2
  exit 1
fi
# Reinstall only when the pinned set changed.
if [ -d "$folder/node_modules/@modelcontextprotocol/sdk" ] \
   && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
