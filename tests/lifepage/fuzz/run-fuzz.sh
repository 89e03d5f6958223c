#!/usr/bin/env bash
# Builds the file chooser answer's libFuzzer target with Debian's clang (the app stays on g++)
# against Qt Core, and runs it for a bounded time from a few seed answers.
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
  "$here/fuzz_chooseranswer.cpp" "$src/platform/localfileuris.cpp" \
  $(pkg-config --libs Qt6Core) -o "$work/fuzz_chooseranswer"
seed() { printf '%s' "$1" > "$work/corpus/$2"; }
seed 'file:///home/u/Downloads/estratto%20marzo.csv' s1
seed $'file://localhost/tmp/a.pdf\nfile://host/share/b.pdf\nhttps://bank.example/c.csv' s2
seed $'file:relative.csv\nfile:///caf%C3%A9/%E2%82%AC.pdf\nfile:///%00x' s3
seed $'file:///a%2Fb\nFILE:///UP.PDF\nfile:///x?y#z' s4
ASAN_OPTIONS=detect_leaks=1 "$work/fuzz_chooseranswer" "$work/corpus" \
  -max_total_time="$seconds" -max_len=2048 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
