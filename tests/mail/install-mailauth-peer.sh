#!/usr/bin/env bash
# Installs mailauth, pinned by mailauth-peer/package.json and package-lock.json beside this
# script, into <folder>/node_modules, for the sender-check test that reads the
# Authentication-Results fields a real authenticator writes (test_mail_sender, "MailauthPeer").
# Run by hand or by CI (the build target "mailauth-peer" runs it into the build folder); nothing
# is downloaded at build or test time otherwise. Usage: install-mailauth-peer.sh <folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)/mailauth-peer"
folder="${1:?usage: install-mailauth-peer.sh <folder>}"
mkdir -p "$folder"
if ! command -v npm >/dev/null; then
  echo "install-mailauth-peer.sh: npm is missing (Debian package nodejs); the mailauth peer test needs it" >&2
  exit 1
fi
cp "$here/authresults.mjs" "$folder/"
# Reinstall only when the pinned set changed.
if [ -d "$folder/node_modules/mailauth" ] && cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
npm ci --prefix "$folder" --engine-strict --no-audit --no-fund --ignore-scripts --loglevel=error
