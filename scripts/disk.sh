# Sourced by the build scripts: how much disk is free, the compile cache left out when it is short,
# and a build that gives way when memory runs short.
# free_kb DIR: the kilobytes free on DIR's file system (DIR's nearest existing parent).
free_kb() {
  local dir="$1"
  while [ ! -e "$dir" ]; do dir="$(dirname "$dir")"; done
  df -Pk "$dir" | awk 'NR == 2 {print $4}'
}
# cache_off_below KB DIR: with less than KB free on DIR, compiles skip ccache (CCACHE_DISABLE): on a
# short disk the cache's second copy of every object is what runs the build out of room, and on a
# fresh machine it holds nothing yet to gain from.
cache_off_below() {
  local have
  have=$(free_kb "$2")
  if [ "${have:-0}" -lt "$1" ] && [ -z "${CCACHE_DISABLE:-}" ]; then
    echo "Only $((have / 1024)) MB free: compiling without the compile cache."
    export CCACHE_DISABLE=1
  fi
}
# build_giving_way JOBS BUILD [ARGS...]: `cmake --build BUILD ARGS` with JOBS jobs. A compile the
# kernel stopped for want of memory fails the same way as a compile error: what is left is built
# with half the jobs, then half again, so that only a real error (at one job) fails it.
build_giving_way() {
  local jobs="$1" build="$2"
  shift 2
  until cmake --build "$build" --parallel "$jobs" "$@"; do
    [ "$jobs" -gt 1 ] || return 1
    jobs=$(( (jobs + 1) / 2 ))
    echo "The build in $(basename "$build") stopped; building the rest with $jobs jobs at once." >&2
  done
}
