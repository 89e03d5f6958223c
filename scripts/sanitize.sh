#!/usr/bin/env bash
# Tests under the sanitizers, each kind in a build folder of its own next to ./build:
#   scripts/sanitize.sh asan       the fast set under AddressSanitizer and UndefinedBehaviorSanitizer
#                                  (build-asan/): the unit tests of app, money, life, lifecards, mail
#                                  understanding, memory store and search, and backup
#   scripts/sanitize.sh asan-all   every test program under ASan+UBSan (build-asan/), less the
#                                  end-to-end runs and the fuzz targets (they have builds of their own)
#   scripts/sanitize.sh tsan       the stores written from worker threads under ThreadSanitizer
#                                  (build-tsan/): the JSON private store, settings store, memory
#                                  database, mail understanding store, money ledger and bills
# Arguments after the kind go to ctest. Only the needed targets are built (the fast set and the
# threaded stores with the modules they load, not every one), with -Wl,-S (no debug
# sections in the programs: reports name functions, not lines). Suppressions for the libraries
# that aren't instrumented (Qt, glib, fontconfig) are in tests/sanitizers/, each with its reason.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-}"
[ $# -gt 0 ] && shift
supp="$top/tests/sanitizers"
# Compile jobs: one per core, but no more than the memory holds (instrumented compiles take
# about 2 GB each); MIVEL_SANITIZE_JOBS overrides.
# nproc takes OpenMP's thread variables for a limit (scripts/test.sh sets OMP_THREAD_LIMIT=1
# for the tests' Tesseract), so the cores are counted without them.
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
jobs="${MIVEL_SANITIZE_JOBS:-}"
if [ -z "$jobs" ]; then
  jobs=$cores
  avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  by_memory=$(( avail_kb / 2000000 ))
  [ "$by_memory" -ge 1 ] && [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi

# The fast set: test programs, each run case by case through CTest.
fast=(
  test_app_foundation test_app_stores test_app_helpers test_app_http test_app_desktop test_app_updates
  test_money_bills test_money_billtools test_money_texts test_money_ledger test_money_summary
  test_money_statements test_money_tools test_money_mail test_money_watch test_money_forecast
  test_money_subscriptions test_money_rates test_money_subscriptionfinder
  test_money_subscriptiontools test_money_lockedfiles
  test_life_rules test_life_model test_life_drops test_life_sweep test_life_tools
  test_life_suggestions test_life_homeaddress
  test_lifecards_figures test_lifecards_cards test_lifecards_comingup
  test_mail_sense test_mail_readingstore test_mail_reader test_mail_routing
  test_mail_readingprompt test_mail_textsense
  test_memory
  test_backup
  test_healthstore test_signin test_wearables
)
# The modules (Mivan/modules) the fast set's programs load: the others (speech to text, the spoken
# form of replies with its large grammars, the QR code) belong to voice and phone tests the fast
# set doesn't run, and building them under the sanitizers took longer than all the rest.
fast_modules=(mivel_module_pdf mivel_module_qpdf mivel_module_ocr mivel_module_heif mivel_module_notmuch)
# The tool socket's tests start the real app: building all of it under ASan would double the
# fast set's time, so they run in asan-all.
# The threaded stores: a program and the CTest names (a regular expression) of its store tests.
threaded=(
  "test_app_stores:^PrivateStore"
  "test_app_foundation:^SettingsStore\\."
  "test_memory:^(MemoryDatabase|MemoryStore\\.)"
  "test_mail_readingstore:^ReadingStoreTest\\."
  "test_money_ledger:^(Ledger|LedgerFile|LedgerMerge)\\."
  "test_money_bills:^Bills"
)

case "$kind" in
  asan|asan-all)
    build="$top/build-asan"
    flavour="address,undefined"
    # No debug information: the programs would be stripped of it anyway (-Wl,-S), and making it
    # is a good part of each instrumented compile. -O1, as AddressSanitizer's own guide advises:
    # a quicker build, and the fast set runs in about a minute either way.
    optimise="-O1 -DNDEBUG"
    ;;
  tsan)
    build="$top/build-tsan"
    flavour="thread"
    # -O1 as ThreadSanitizer's own guide advises: reports stay close to the source and the
    # build is quicker. The programs are stripped of debug sections anyway (-Wl,-S).
    optimise="-O1 -DNDEBUG"
    ;;
  *)
    echo "usage: scripts/sanitize.sh asan|asan-all|tsan [ctest arguments]" >&2
    exit 2
    ;;
esac

# Options for every instrumented program, test discovery at build time included (a report
# during discovery fails the build, as it should).
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1:print_suppressions=0"
# ignore_noninstrumented_modules: reads and writes by Qt's and glibc's own code are not checked
# (they are ordered by locks inside those libraries that ThreadSanitizer can't see); ours are.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0"

"$top/scripts/setup-deps.sh"
. "$top/scripts/disk.sh"
# The instrumented objects take about 4 GB and their cached copies as much again: with less room
# than twice that and a margin for the tests' own files, the cache is left out.
cache_off_below 16000000 "$build"
# Every module for every test program; the fast set and the threaded stores build the few they load.
all_modules=ON
[ "$kind" = asan-all ] || all_modules=OFF
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimise" -DCMAKE_EXE_LINKER_FLAGS=-Wl,-S -DMIVEL_SANITIZE="$flavour" -DMIVEL_BUILD_BENCH=OFF \
  -DMIVEL_PLATFORM_BUILDS_MODULES="$all_modules" >/dev/null

programs=()
filters=()
case "$kind" in
  asan)
    programs=("${fast[@]}")
    ;;
  asan-all)
    # Every test program under tests/, found in the build files, less end-to-end and fuzz.
    mapfile -t programs < <(sed -n 's/^build \(tests\/[^ :]*\/test_[A-Za-z0-9_]*\)[ :].*CXX_EXECUTABLE_LINKER.*/\1/p' \
      "$build/build.ninja" | grep -vE '^tests/(e2e|fuzz)/' | xargs -n1 basename | sort -u)
    ;;
  tsan)
    for entry in "${threaded[@]}"; do
      programs+=("${entry%%:*}")
      filters+=("$entry")
    done
    ;;
esac
targets=("${programs[@]}")
[ "$all_modules" = ON ] || targets+=("${fast_modules[@]}")
build_giving_way "$jobs" "$build" --target "${targets[@]}"
# MIVEL_SANITIZE_BUILD_ONLY=1: the build alone (the test command runs it beside the main tests).
[ -n "${MIVEL_SANITIZE_BUILD_ONLY:-}" ] && exit 0

# CTest numbers of the cases that belong to the chosen programs (and names, for tsan).
numbers="$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, re, sys
programs = set(sys.argv[1].split())
filters = {}
for entry in sys.argv[2].split():
    program, _, pattern = entry.partition(":")
    filters.setdefault(program, []).append(re.compile(pattern))
picked = []
for number, test in enumerate(json.load(sys.stdin)["tests"], start=1):
    command = test.get("command") or []
    if not command:
        continue
    program = os.path.basename(command[0])
    if program not in programs:
        continue
    if filters and not any(p.search(test["name"]) for p in filters.get(program, [])):
        continue
    # End-to-end cases drive the real app as a new user; they keep to the main suite.
    if any(p.get("name") == "LABELS" and "e2e" in p.get("value", []) for p in test.get("properties", [])):
        continue
    picked.append(str(number))
if not picked:
    sys.exit("no tests picked")
print(",".join(picked))
' "${programs[*]}" "${filters[*]:-}")"

export QT_QPA_PLATFORM=offscreen
cd "$build"
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
  ctest --output-on-failure --parallel "$cores" --timeout 600 -I "0,0,0,$numbers" "$@"
