#!/usr/bin/env bash
# Installs the remote MCP client's independent peers, pinned by remote-peers/package.json and
# remote-peers/package-lock.json, into <folder>/node_modules, and copies the peer script beside
# them: the reference MCP server (@modelcontextprotocol/server-everything, run in its
# streamable-HTTP mode) and the official SDK, whose OAuth router remote-peer.mjs serves.
# Usage: setup-remote-peers.sh <folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)/remote-peers"
folder="${1:?usage: setup-remote-peers.sh <folder>}"
mkdir -p "$folder"
if ! command -v npm >/dev/null; then
  echo "setup-remote-peers.sh: npm is missing (Debian package nodejs); the remote MCP peer tests need it" >&2
  exit 1
fi
cp "$here/remote-peer.mjs" "$folder/remote-peer.mjs"
# Reinstall only when the pinned set changed.
if [ -d "$folder/node_modules/@modelcontextprotocol/server-everything" ] \
   && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
