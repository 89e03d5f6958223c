#!/usr/bin/env bash
# Installs the real Claude Code and Codex command lines, pinned by agent-clis/package.json and
# package-lock.json beside this script, into <folder>/node_modules, for the tests that start
# them with the command lines the engines build (cliengines_test, "RealAgent"). Run by hand or
# by CI (the build target "agent-clis" runs it into the build folder); nothing is downloaded at
# build or test time otherwise. Install scripts are skipped, except Claude Code's own, which
# only links the native program of the platform package npm fetched beside it.
# Usage: install-agent-clis.sh <folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)/agent-clis"
folder="${1:?usage: install-agent-clis.sh <folder>}"
mkdir -p "$folder"
if ! command -v npm >/dev/null; then
  echo "install-agent-clis.sh: npm is missing (Debian package npm); the real-agent tests need it" >&2
  exit 1
fi
# Reinstall only when the pinned set changed.
if [ -x "$folder/node_modules/.bin/claude" ] && [ -x "$folder/node_modules/.bin/codex" ] \
   && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
(cd "$folder/node_modules/@anthropic-ai/claude-code" && node install.cjs)
