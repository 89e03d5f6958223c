#!/usr/bin/env bash
# Installs the neural voice's runtime, the npm package sherpa-onnx-linux-x64 pinned by
# package.json and package-lock.json beside this script, into <folder>/node_modules, and copies
# its two libraries (libsherpa-onnx-c-api.so, libonnxruntime.so) into <modules folder>, where
# the app loads them from the first time its voice is prepared.
# Usage: setup-npm.sh <folder> <modules folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
folder="${1:?usage: setup-npm.sh <folder> <modules folder>}"
modules="${2:?usage: setup-npm.sh <folder> <modules folder>}"
package="$folder/node_modules/sherpa-onnx-linux-x64"
mkdir -p "$folder" "$modules"
if ! command -v npm >/dev/null; then
  echo "setup-npm.sh: npm is missing (Debian package npm); the neural voice's runtime comes from it" >&2
  exit 1
fi
# Reinstall only when the pinned set changed.
if ! [ -f "$package/libsherpa-onnx-c-api.so" ] || ! cmp -s "$here/package-lock.json" "$folder/package-lock.json"; then
  cp "$here/package.json" "$here/package-lock.json" "$folder/"
  npm ci --prefix "$folder" --no-audit --no-fund --ignore-scripts --loglevel=error
fi
for library in libsherpa-onnx-c-api.so libonnxruntime.so; do
  cp -p "$package/$library" "$modules/$library.new"
  mv -f "$modules/$library.new" "$modules/$library"
done
