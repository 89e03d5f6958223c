#!/usr/bin/env bash
# Makes this build of Mivel the desktop's handler of "mivel:" links: writes a desktop entry
# for the given executable into ~/.local/share/applications and registers it for the
# x-scheme-handler/mivel type. Safe to run again. Usage: install-desktop-entry.sh /path/to/mivel
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
exe="$(realpath "${1:?the mivel executable}")"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable/apps"
mkdir -p "$apps" "$icons"
# The desktop entry standard wants a path with blanks or other reserved characters in double
# quotes; a plain one stays bare, as simple launchers (xdg-open without a desktop) expect.
exec_path="$exe"
case "$exe" in *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`]*) exec_path="\"$exe\"" ;; esac
while IFS= read -r line; do
  if [ "$line" = "Exec=mivel %u" ]; then printf 'Exec=%s %%u\n' "$exec_path"; else printf '%s\n' "$line"; fi
done < "$top/data/mivel.desktop" > "$apps/mivel.desktop.tmp"
mv "$apps/mivel.desktop.tmp" "$apps/mivel.desktop"
cp "$top/data/mivel.svg" "$icons/mivel.svg"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$apps" || true
fi
if command -v xdg-mime >/dev/null; then
  xdg-mime default mivel.desktop x-scheme-handler/mivel
else
  echo "Mivel: xdg-mime isn't installed; mivel: links open once your desktop reads $apps/mivel.desktop." >&2
fi
