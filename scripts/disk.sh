# Sourced by the build scripts: how much disk is free, and the compile cache left out when it is short.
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
