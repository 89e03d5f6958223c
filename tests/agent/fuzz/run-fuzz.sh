#!/usr/bin/env bash
# Builds the tool-argument check's libFuzzer target with Debian's clang (the app stays on g++)
# against Qt Core, and runs it for a bounded time from a few seed calls. shim/ stands in for
# the tool types' header, whose includes clang can't build with g++'s standard library.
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
  -I"$here/shim" -I"$src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_toolarguments.cpp" "$src/agent/tools/toolarguments.cpp" \
  $(pkg-config --libs Qt6Core) -o "$work/fuzz_toolarguments"
seed() { printf '%s\0%s' "$1" "$2" > "$work/corpus/$3"; }
seed '{"properties":{"folder":{"type":"string"},"limit":{"type":"integer"}}}' '{"folder":42,"limit":"7"}' s1
seed '{"properties":{"renames":{"type":"array","items":{"type":"object","properties":{"path":{"type":"string"}}}}}}' \
     '{"renames":[{"path":"a"},{"path":3},"x"]}' s2
seed '{"properties":{"when":{"type":["string","null"]},"on":{"type":"boolean"}}}' '{"when":null,"on":"yes"}' s3
seed '{"properties":{"n":{"type":"number"},"l":{"type":"array"}}}' '{"n":"1e400","l":"one"}' s4
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen "$work/fuzz_toolarguments" "$work/corpus" \
  -max_total_time="$seconds" -max_len=2048 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
