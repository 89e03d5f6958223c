#!/usr/bin/env bash
# Writes Mivan/shell/startup-order.txt: the functions of `mivel` that run while it starts (to the
# first-run window and to the panel, offscreen and under Xvfb), one symbol a line. The executable
# is linked with them side by side at the front of its code (lld's --symbol-ordering-file), so that
# a start maps a few megabytes of its code instead of most of it: the kernel maps 64 KB of a file
# around each first touch, and the code that runs at launch is spread over the whole executable.
# Run after large changes to what runs at launch: scripts/startup-order.sh [build folder]
# Needs valgrind (callgrind), xvfb-run and python3; takes about two minutes.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# the X11 starts run in a second copy of this script under xvfb-run: --x11 <work folder>
if [ "${1:-}" = --x11 ]; then
    work=$2
else
    build=${1:-$here/build}
    binary=$build/Mivan/mivel
    out=$here/Mivan/shell/startup-order.txt
    work=$(mktemp -d /tmp/mivel-startup-order-XXXXXX)
    trap 'rm -rf "$work"' EXIT
    # callgrind can't read compressed debug sections: a copy without them keeps the symbol table
    objcopy --strip-debug "$binary" "$work/mivel"
    # and of its loadable modules, which it looks for in the "lib" folder beside it first
    mkdir -p "$work/lib"
    for module in "$build"/Mivan/lib/libmivel_*.so; do
        [ -e "$module" ] && objcopy --strip-debug "$module" "$work/lib/$(basename "$module")"
    done
fi

# one start under callgrind: platform, "due" for a new computer (the first-run window) or
# "skipped" (the panel), until the app says it is shown and five seconds after
start() {
    local name=$1 platform=$2 firstrun=$3
    local root=$work/$name
    mkdir -p "$root/home" "$root/data" "$root/config/Mivan" "$root/cache" "$root/runtime"
    chmod 700 "$root/runtime"
    if [ "$firstrun" = skipped ]; then
        echo '{"onboarding.skipped": true, "understanding.consent": "no"}' >"$root/config/Mivan/com.daliq.mivan.assistant.json"
    fi
    # OMP_THREAD_LIMIT set: the app doesn't start itself again (callgrind would follow the first)
    HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache \
        XDG_RUNTIME_DIR=$root/runtime OMP_THREAD_LIMIT=1 MIVEL_REPORT_READY=1 QT_QPA_PLATFORM=$platform \
        valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file="$work/$name.out" \
        "$work/mivel" >"$root/output.txt" 2>&1 &
    local pid=$!
    for _ in $(seq 1 300); do
        sleep 1
        if grep -q "Mivel: ready" "$root/output.txt" || ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
    done
    if ! grep -q "Mivel: ready" "$root/output.txt"; then
        echo "The $name start didn't report being shown:" >&2
        tail -20 "$root/output.txt" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    sleep 5
    kill -TERM "$pid"
    wait "$pid" || true
}

if [ "${1:-}" = --x11 ]; then
    start x11firstrun xcb due
    start x11panel xcb skipped
    exit 0
fi
start firstrun offscreen due
start panel offscreen skipped
xvfb-run -a "$0" --x11 "$work"

# the functions of the executable that ran ("fn=" with its object, and callees "cfn=" with theirs)
python3 - "$work/mivel" "$work"/*.out >"$work/order.txt" <<'EOF'
import re, sys

binary = sys.argv[1]
names = set()
for path in sys.argv[2:]:
    objects, functions = {}, {}
    current = callee = None
    for line in open(path, errors="replace"):
        key, _, value = line.rstrip("\n").partition("=")
        if key not in ("ob", "cob", "fn", "cfn"):
            continue
        m = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not m:
            continue
        table = objects if key in ("ob", "cob") else functions
        if m.group(2):
            table[m.group(1)] = m.group(2)
        name = table.get(m.group(1))
        if key == "ob":
            current, callee = name, None
        elif key == "cob":
            callee = name
        else:
            where = current if key == "fn" else (callee or current)
            if key == "cfn":
                callee = None
            if where == binary and name and not name.startswith(("(", "0x")):
                names.add(re.sub(r"'\d+$", "", name))
print("\n".join(sorted(names)))
EOF
mv "$work/order.txt" "$out"
echo "$(wc -l <"$out") functions in $out"
