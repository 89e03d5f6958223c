#!/bin/sh
# Runs a command inside a private D-Bus session with an unlocked GNOME Keyring (a real
# freedesktop Secret Service), in throw-away home and data folders. Fails, never skips, when the
# session bus, the keyring daemon or secret-tool is missing (scripts/debian-packages.txt has them).
set -eu
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see scripts/debian-packages.txt)" >&2; exit 1; }
done

root=$(mktemp -d "${TMPDIR:-/tmp}/mivel-keyring-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data/keyrings" "$root/runtime"
chmod 700 "$root/runtime"

HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/runtime" \
dbus-run-session -- sh -c '
    # The login keyring is created and unlocked with a throw-away password.
    started=$(printf "mivel-test" | gnome-keyring-daemon --unlock --components=secrets) || {
        echo "gnome-keyring-daemon did not start" >&2; exit 1; }
    eval "$started" >/dev/null
    MIVEL_KEYRING=present exec "$@"
' sh "$@"
