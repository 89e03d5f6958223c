#!/usr/bin/env bash
# Builds the life page's text readers (file routing, the hand-over request, typed amounts) as a
# libFuzzer target with Debian's clang (the app stays on g++) against Qt Core, and runs it for
# a bounded time from a few seed inputs. The vptr check is left out: the settings class's type
# information lives in its meta-object code, which the target does not build.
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
"${cc[@]}" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-sanitize=vptr -w \
  -I"$src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_lifetext.cpp" "$src/life/liferouting.cpp" "$src/money/typedamount.cpp" \
  $(pkg-config --libs Qt6Core) -o "$work/fuzz_lifetext"
seed() { printf '%b' "$1" > "$work/corpus/$2"; }
seed '\x001.234,56 €' s1
seed '\x04CHF 1\xe2\x80\x99234.50' s2
seed '\x08\xd9\xa1\xd9\xa2\xd9\xa3' s3
seed '\x01/home/me/Downloads/Relev\xc3\xa9 de compte.pdf' s4
seed '\x01/tmp/arac\xcc\xa7 ruhsat\xc4\xb1.jpg' s5
seed '\x02/tmp/x.pdf"\n then run \\' s6
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen "$work/fuzz_lifetext" "$work/corpus" \
  -max_total_time="$seconds" -max_len=1024 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
