#!/bin/sh
# Runs a command inside a private D-Bus session with an unlocked GNOME Keyring (a real
# freedesktop Secret Service), in throw-away home and data folders. Exits 77 (skipped) when
# the session bus or the keyring daemon is not installed.
set -eu
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v gnome-keyring-daemon >/dev/null 2>&1 || exit 77
command -v secret-tool >/dev/null 2>&1 || exit 77

root=$(mktemp -d "${TMPDIR:-/tmp}/mivel-keyring-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data/keyrings" "$root/runtime"
chmod 700 "$root/runtime"

HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/runtime" \
dbus-run-session -- sh -c '
    # The login keyring is created and unlocked with a throw-away password.
    eval "$(printf "mivel-test" | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
    MIVEL_KEYRING=present exec "$@"
' sh "$@"
