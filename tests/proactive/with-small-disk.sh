#!/bin/sh
# Runs a command with a real small file system: a tmpfs of 1,020,000,000 bytes, empty, mounted in
# a private user and mount namespace (nothing outside sees it), its folder in MIVEL_SMALL_DISK.
# Fails, never skips, when unshare is missing or the namespace can't be made.
set -eu
command -v unshare >/dev/null 2>&1 || { echo "missing unshare (util-linux)" >&2; exit 1; }
disk=$(mktemp -d "${TMPDIR:-/tmp}/mivel-small-disk-XXXXXX")
trap 'rmdir "$disk"' EXIT
unshare --map-root-user --mount sh -c '
    disk=$1; shift
    mount -t tmpfs -o size=1020000000,mode=0700 mivel-small-disk "$disk" || {
        echo "could not mount a tmpfs in a private namespace" >&2; exit 1; }
    MIVEL_SMALL_DISK="$disk" "$@"
' sh "$disk" "$@"
