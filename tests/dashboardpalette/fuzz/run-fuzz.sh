#!/usr/bin/env bash
# Builds the palette's and open_dashboard's libFuzzer target with Debian's clang (the app stays
# on g++) against Qt, and runs it for a bounded time from a few seed inputs. The tool types'
# shim of the tool-argument fuzz target stands in for their header.
# Usage: run-fuzz.sh <work folder> [seconds=30]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../../../Mivan"
shim="$here/../../agent/fuzz/shim"
work="${1:?usage: run-fuzz.sh <work folder> [seconds]}"
seconds="${2:-30}"
command -v clang++ >/dev/null || { echo "clang++ is not installed"; exit 77; }
mkdir -p "$work/corpus"
cc=(clang++)
command -v ccache >/dev/null && cc=(ccache clang++)
"${cc[@]}" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -w \
  -I"$shim" -I"$src" $(pkg-config --cflags Qt6Core Qt6Gui) \
  "$here/fuzz_palette.cpp" "$src/dashboard/palette/palettesearch.cpp" "$src/dashboard/palette/dashboardword.cpp" \
  "$src/agent/sidechat/dashboardsection.cpp" "$src/agent/tools/toolarguments.cpp" \
  $(pkg-config --libs Qt6Core Qt6Gui) -o "$work/fuzz_palette"
seed() { printf '%s' "$1" > "$work/corpus/$2"; }
seed '  sleep ' s1
seed '{"section":"  Year Pack ","page":"bills"}' s2
seed $'\xc2\xa0bills\n' s3
seed '{"section":42,"page":"PARCELS"}' s4
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen "$work/fuzz_palette" "$work/corpus" \
  -max_total_time="$seconds" -max_len=1024 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
