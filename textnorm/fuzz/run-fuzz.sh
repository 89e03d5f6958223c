#!/usr/bin/env bash
# Builds the libFuzzer target with Debian's clang in its own folder (the app stays on g++)
# and runs it for a bounded time. The grammars are taken from a g++ build folder that has
# built the target textnorm-grammar-files.
# Usage: run-fuzz.sh <g++ build folder> [seconds=60] [work folder=<build>/textnorm-fuzz]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/.."
build="$(cd "${1:?usage: run-fuzz.sh <build folder> [seconds] [work folder]}" && pwd)"
seconds="${2:-60}"
work="${3:-$build/textnorm-fuzz}"
mkdir -p "$work/obj" "$work/corpus"
flags=(-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -I"$src/include" -w)
# Objects are compiled TEXTNORM_FUZZ_JOBS at a time (default 2), through ccache when present.
cc=(clang++)
command -v ccache >/dev/null && cc=(ccache clang++)
newest_header="$(ls -t "$src"/include/*.h "$src"/src/*/*.hpp "$src"/src/*/*/*.hpp | head -n 1)"
objs=()
todo=()
for f in "$src"/src/lib/*.cpp "$src"/src/custom_rules/*.cpp "$src"/src/fst/*.cpp "$src"/src/tn/en/*.cpp \
         "$src"/src/itn/en/*.cpp; do
  o="$work/obj/$(echo "${f#$src/}" | tr / _).o"
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ] || [ "$newest_header" -nt "$o" ]; then todo+=("$f" "$o"); fi
  objs+=("$o")
done
export flags_str="${flags[*]}"
if [ ${#todo[@]} -gt 0 ]; then
  printf '%s\0' "${todo[@]}" | xargs -0 -n2 -P "${TEXTNORM_FUZZ_JOBS:-2}" bash -c '
    flags=($flags_str); cc=('"${cc[*]}"'); std=-std=c++20
    case "$0" in */fst/mod.cpp|*/fst/engine.cpp) std=-std=c++17 ;; esac
    "${cc[@]}" "$std" "${flags[@]}" -c "$0" -o "$1.tmp" && mv "$1.tmp" "$1"'
fi
clang -c "$build/textnorm/grammars.S" -o "$work/obj/grammars.o"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I"$src/include" \
  "$here/fuzz_entries.cpp" "${objs[@]}" "$work/obj/grammars.o" -lfst -licuuc -lz -o "$work/fuzz_entries"
# Seeds: a few texts of every kind.
i=0
for s in '$12.50' '3:30pm, OK?' 'Jan 5, 2024' 'five dollars and fifty cents' 'quarter to four' \
         'john dot smith at example dot com' '1,234,567,890,123,456,789,012,345,678,901' 'Es ist 14:30 Uhr.' \
         'a thousand and one nights' 'write to john at a o l dot com' '1980-1986, 2x8 and 2-5LB' 'el 1.er piso, 1/3' \
         '₹१,००,००० १०:३० बजे' '+91 98765 43210 ram@example.co.in' '¥1,234,567 12.5%' '$3.5 billion, Dr. AB12C' \
         'Dʳ Martin, 14h30, 2 500 €' '+49 30 1234567' 'Am 3. Mai, in der 2. Runde die 3. Plätze, ein 2. Tor' \
         'मकान नं. 12/4, नई दिल्ली-110001, +919876543210 a_1@x.in।' \
         '(info@bäckerei.de) „https://www.x.de/a?b=1#c“ http://localhost:8080 0049 (0)30 1234-56' \
         'Jg. 1980, Mo.–Fr. 9–17 Uhr, u. a. m., i. Allg., Frankfurt a. M., Müller & Söhne, max. 5 Pers.' \
         '¿Cuesta 25 $? 1 millón, 21 horas, 200 personas, P. D., S. M., 900 €/mes, MXN 500' \
         'email me at john dot smith at gmail dot com, contact a dot b at c dot org' \
         'ibid., op. cit., c/o M. Martin, मो. 98765 43210, Capt. Singh, jane.doe@mail.example.edu.' \
         'der ehem. Präsident, stellv. Vorsitzende, lfd. Nr. 4, zahlr. Besucher, ein dt. Unternehmen (ehem.)' \
         'a las 21 h, 10:30 p. m., 12 a.m., 201 ha, 1.5 kg, 3.500 kg' \
         'à 21h, 1 h, 0,5 l, 81 t, 01 23 45 67 89, +33 (0)1 23 45 67 89, 06.12.34.56.78, +32 2 123 45 67' \
         '0043 1 234 56 78, +1 (305) 555-0123, 030.1234567, (55) 1234-5678, 0800 111 0 111, 987-654-3210' \
         'mailto:a@b.de <x@y.de> 192.168.0.1:80/a 1und1@web.de ram@okaxis 9876543210@paytm www.x.berlin' \
         'Llama al 112. Sperr-Notruf 116 116, नंबर 1800 180 1551, § 5, Tel.-Nr., q. e. p. d., Dr. Martin'; do
  # picks 5, 21, 37, 53, 69, 85, 101: the grammar road in en, de, es, fr, hi, ja, zh
  for p in 0 1 2 3 4 5 21 37 53 69 85 101 6; do printf "\\x$(printf %02x $p)%s" "$s" > "$work/corpus/seed$i"; i=$((i+1)); done
done
ASAN_OPTIONS=detect_leaks=1 "$work/fuzz_entries" "$work/corpus" -max_total_time="$seconds" -max_len=512 \
  -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 -print_final_stats=1
