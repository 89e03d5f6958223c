#!/bin/sh
# Runs the appearance tests against the desktop's real settings portal: xdg-desktop-portal with
# its GTK back end on a private session bus and a virtual display, reading GNOME's settings from
# a keyfile of our own (prefer dark, no animations) that the tests then change with gsettings.
# Usage: real-portal.sh <test_ui_logic binary>
set -eu
binary="$1"
for tool in xvfb-run dbus-run-session gsettings /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gtk; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see scripts/debian-packages.txt)"; exit 1; }
done
root=$(mktemp -d "${TMPDIR:-/tmp}/mivel-portal-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/config/glib-2.0/settings" "$root/runtime"
chmod 700 "$root/runtime"
cat > "$root/config/glib-2.0/settings/keyfile" <<'KEYS'
[org/gnome/desktop/interface]
color-scheme='prefer-dark'
enable-animations=false
KEYS
# Set before the bus starts, so the portals it starts on demand read the same settings.
export XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" GSETTINGS_BACKEND=keyfile \
       XDG_CURRENT_DESKTOP=GNOME GDK_BACKEND=x11 MIVEL_REAL_PORTAL=1 MIVEL_PORTAL_CONFIG="$root/config" NO_AT_BRIDGE=1
exec xvfb-run -a dbus-run-session -- "$binary" --gtest_filter='RealPortal*'
