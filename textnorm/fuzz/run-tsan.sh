#!/usr/bin/env bash
# Builds the library and threads.cpp with clang's ThreadSanitizer in its own folder and
# runs it. The grammars come from a g++ build folder. Usage: run-tsan.sh <build folder> [work folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/.."
build="$(cd "${1:?usage: run-tsan.sh <build folder> [work folder]}" && pwd)"
work="${2:-$build/textnorm-tsan}"
mkdir -p "$work/obj"
objs=()
for f in "$src"/src/lib/*.cpp "$src"/src/custom_rules/*.cpp "$src"/src/fst/*.cpp "$src"/src/tn/en/*.cpp \
         "$src"/src/itn/en/*.cpp; do
  o="$work/obj/$(echo "${f#$src/}" | tr / _).o"
  std=-std=c++20
  case "$f" in */fst/mod.cpp|*/fst/engine.cpp) std=-std=c++17 ;; esac
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ]; then clang++ "$std" -g -O1 -fsanitize=thread -I"$src/include" -w -c "$f" -o "$o"; fi
  objs+=("$o")
done
clang -c "$build/textnorm/grammars.S" -o "$work/obj/grammars.o"
clang++ -std=c++20 -g -O1 -fsanitize=thread -I"$src/include" "$here/threads.cpp" "${objs[@]}" "$work/obj/grammars.o" \
  -lfst -licuuc -lz -o "$work/threads"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$work/threads"
