#!/usr/bin/env bash
# Type-checks the loopback Gmail API's fixtures against @googleapis/gmail. Fails when the peer
# is not installed (build target "gmail-types-peer", part of every full build).
# Usage: check-gmail-types.sh <peer folder> <fixtures folder>
set -euo pipefail
folder="${1:?}"
fixtures="${2:?}"
if [ ! -x "$folder/node_modules/.bin/tsc" ]; then
  echo "check-gmail-types.sh: @googleapis/gmail and TypeScript are not installed in $folder (build the target gmail-types-peer)" >&2
  exit 1
fi
cp "$fixtures"/*.json "$folder/fixtures/"
cd "$folder"
exec node node_modules/typescript/bin/tsc -p tsconfig.json
