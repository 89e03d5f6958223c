#!/usr/bin/env bash
# Builds one libFuzzer target of tests/fuzz/ with Debian's clang (the app stays on g++) under
# AddressSanitizer and UBSan, and runs it from its seed corpus (tests/fuzz/corpus/<target>/).
#
# A target is tests/fuzz/fuzz_<target>.cpp; its first lines name what it is built from:
#   // fuzz-sources: app/eventstream.cpp ...   (paths under Mivan/, compiled with the same flags)
#   // fuzz-packages: Qt6Core icu-uc ...        (pkg-config names, for flags and libraries)
#   // fuzz-std17: ../textnorm/src/fst/mod.cpp  (of those sources, the ones built as C++17)
#   // fuzz-moc: mcp/socketserver.h ...         (headers with Q_OBJECT: moc's output is built too)
#   // fuzz-libs: -lQCoro6Core ...              (libraries without a pkg-config file)
#   // fuzz-options: -max_len=65536 ...         (libFuzzer options of this target)
# Functions of those sources that the target never reaches are dropped at link time, so a source
# is taken whole without the rest of the app. shim/ comes first on the include path (see there).
#
# Usage: run-fuzz.sh <target> <work folder> [seconds=20]
#   MIVEL_FUZZ_RUNS=<n>  runs n inputs instead of a time (the long form, bench/fuzz-long.sh)
#   MIVEL_FUZZ_JOBS=<n>  compile jobs (default 2)
# Inputs that crash are written to <work folder>/<target>/ as crash-*; the run then fails with
# status 1 (libFuzzer's own 77 reads as "skipped" to CTest).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../../Mivan" && pwd)"
target="${1:?usage: run-fuzz.sh <target> <work folder> [seconds]}"
work="${2:?usage: run-fuzz.sh <target> <work folder> [seconds]}"
seconds="${3:-20}"
main="$here/fuzz_$target.cpp"
[ -f "$main" ] || { echo "no fuzz target $target ($main)"; exit 2; }
# CI installs clang (scripts/debian-packages.txt); a missing one is a failure, not a skip.
command -v clang++ >/dev/null || { echo "clang++ is not installed (scripts/debian-packages.txt lists it)"; exit 1; }

field() { sed -n "s|^// fuzz-$1: *||p" "$main" | head -n 1; }
read -r -a sources <<<"$(field sources)"
read -r -a packages <<<"$(field packages)"
read -r -a libs <<<"$(field libs)"
read -r -a std17 <<<"$(field std17)"
read -r -a mocs <<<"$(field moc)"
read -r -a options <<<"$(field options)"

mkdir -p "$work/obj" "$work/$target/corpus"
pkgflags=()
pkglibs=()
if [ ${#packages[@]} -gt 0 ]; then
  read -r -a pkgflags <<<"$(pkg-config --cflags "${packages[@]}")"
  read -r -a pkglibs <<<"$(pkg-config --libs "${packages[@]}")"
fi
# The one clang command line of every target's objects. UBSan's vptr check is left out (it
# needs the type information of every class a source names, which lives with the rest of the
# app), and so is its function check, which clang 14 can't emit for coroutines.
flags=(-g -O1 -fPIC -ffunction-sections -fdata-sections -w
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=undefined
       -DQT_NO_DEBUG_OUTPUT -I"$here/shim" -I"$src" "${pkgflags[@]}")
# QCoro's headers (no pkg-config file), as the app's CMake finds them.
[ -d /usr/include/qcoro6 ] && flags+=(-isystem /usr/include/qcoro6 -isystem /usr/include/qcoro6/qcoro)
cc=(clang++)
command -v ccache >/dev/null && cc=(ccache clang++)
export MIVEL_FUZZ_CC="${cc[*]}" MIVEL_FUZZ_FLAGS="${flags[*]}"
MIVEL_FUZZ_STD17=""
for s in "${std17[@]}"; do MIVEL_FUZZ_STD17+=" $src/$s"; done
export MIVEL_FUZZ_STD17
objs=()
todo=()
for s in "${sources[@]}"; do
  # Objects of one source are shared by the targets with the same packages.
  o="$work/obj/$(echo "$s" | tr / _).$(echo "${packages[*]}" | md5sum | cut -c1-8).o"
  todo+=("$src/$s" "$o")
  objs+=("$o")
done
mkdir -p "$work/$target/moc"
for h in "${mocs[@]}"; do
  m="$work/$target/moc/moc_$(basename "$h" .h).cpp"
  /usr/lib/qt6/libexec/moc -I"$src" "$src/$h" -o "$m.tmp" && mv "$m.tmp" "$m"
  todo+=("$m" "$m.o")
  objs+=("$m.o")
done
todo+=("$main" "$work/$target/fuzz_$target.o")
objs+=("$work/$target/fuzz_$target.o")
# Compiled every time (ccache makes an unchanged one a cache hit); .tmp then mv, as targets
# running side by side may build the same object.
printf '%s\0' "${todo[@]}" | xargs -0 -n2 -P "${MIVEL_FUZZ_JOBS:-2}" bash -c '
  read -r -a cc <<<"$MIVEL_FUZZ_CC"; read -r -a flags <<<"$MIVEL_FUZZ_FLAGS"
  tmp="$1.$$.tmp"
  std=-std=c++2b
  case " $MIVEL_FUZZ_STD17 " in *" $0 "*) std=-std=c++17 ;; esac
  "${cc[@]}" "${flags[@]}" "$std" -c "$0" -o "$tmp" && mv "$tmp" "$1"' 
binary="$work/$target/fuzz_$target"
clang++ -fsanitize=fuzzer,address,undefined -Wl,--gc-sections,-z,start-stop-gc "${objs[@]}" "${pkglibs[@]}" "${libs[@]}" -o "$binary.tmp.$$"
mv "$binary.tmp.$$" "$binary"

length=(-max_total_time="$seconds")
[ -n "${MIVEL_FUZZ_RUNS:-}" ] && length=(-runs="$MIVEL_FUZZ_RUNS")
# New inputs go to the work corpus; the seeds in the tree are only read.
ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="*=false" \
  "$binary" "$work/$target/corpus" "$here/corpus/$target" "${length[@]}" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -timeout=20 -print_final_stats=1 -artifact_prefix="$work/$target/" -error_exitcode=1 -timeout_exitcode=1 \
  "${options[@]}"
