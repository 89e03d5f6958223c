#!/usr/bin/env bash
# Builds the dashboard link reading's libFuzzer target with Debian's clang (the app stays on
# g++) against Qt Core, and runs it for a bounded time from a few seed links.
# Usage: run-fuzz.sh <work folder> [seconds=30]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../../../Mivan"
work="${1:?usage: run-fuzz.sh <work folder> [seconds]}"
seconds="${2:-30}"
command -v clang++ >/dev/null || { echo "clang++ is not installed"; exit 77; }
mkdir -p "$work/corpus"
cc=(clang++)
command -v ccache >/dev/null && cc=(ccache clang++)
"${cc[@]}" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -w \
  -I"$src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_dashboardlink.cpp" "$src/dashboard/dashboardlink.cpp" "$src/agent/sidechat/dashboardsection.cpp" \
  $(pkg-config --libs Qt6Core) -o "$work/fuzz_dashboardlink"
seed() { printf '%s' "$1" > "$work/corpus/$2"; }
seed 'section=life&focus=bills' s1
seed 'page=labs&focus=x' s2
seed 'section=year%20pack&page=trips' s3
seed '%%%=&&section=&focus=' s4
ASAN_OPTIONS=detect_leaks=1 "$work/fuzz_dashboardlink" "$work/corpus" \
  -max_total_time="$seconds" -max_len=1024 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
