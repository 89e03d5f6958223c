#!/usr/bin/env bash
# Builds the budget editor's amount reader as a libFuzzer target with Debian's clang (the app
# stays on g++) against Qt Core, and runs it for a bounded time from a few seed texts.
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
  "$here/fuzz_budgettext.cpp" "$src/life/cards/budgettext.cpp" \
  $(pkg-config --libs Qt6Core) -o "$work/fuzz_budgettext"
seed() { printf "$1" > "$work/corpus/$2"; }
seed '\x001.234,56' s1
seed '\x011,000' s2
seed '\x02€ 45,50' s3
seed "\\x03CHF 1'000.50" s4
seed '\x001.234.56' s5
seed '\x01-12' s6
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen "$work/fuzz_budgettext" "$work/corpus" \
  -max_total_time="$seconds" -max_len=256 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
