#!/usr/bin/env bash
# Type-checks the loopback Gmail API's fixtures against @googleapis/gmail. Exits 77 (skipped)
# when the peer is not installed (build target "gmail-types-peer").
# Usage: check-gmail-types.sh <peer folder> <fixtures folder>
set -euo pipefail
folder="${1:?}"
fixtures="${2:?}"
[ -x "$folder/node_modules/.bin/tsc" ] || exit 77
cp "$fixtures"/*.json "$folder/fixtures/"
cd "$folder"
exec node node_modules/typescript/bin/tsc -p tsconfig.json
