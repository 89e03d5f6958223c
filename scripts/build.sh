#!/usr/bin/env bash
# Installs what is missing, then configures and builds into ./build.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup-deps.sh"
build="${MIVEL_BUILD_DIR:-$top/build}"
. "$top/scripts/disk.sh"
# The build folder takes about 9 GB and the cache about as much again.
cache_off_below 20000000 "$build"
# Line tables only (-g1): a backtrace, perf and the sanitizers still name each frame's function, file
# and line, and a build takes about a third less time and half the disk of full debug information.
# MIVEL_BUILD_TYPE=Debug builds with all of it, for a debugger's view of variables.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MIVEL_BUILD_TYPE:-RelWithDebInfo}" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
# One compile job per core, but no more than the memory holds (about 2 GB per job, some of the
# shell's files near 3 GB); MIVEL_JOBS overrides.
jobs="${MIVEL_JOBS:-}"
if [ -z "$jobs" ]; then
  jobs=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
  avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  by_memory=$(( avail_kb / 2000000 ))
  [ "$by_memory" -ge 1 ] && [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
build_giving_way "$jobs" "$build"
