#!/bin/sh
# The ".mivelbackup" type as the desktop sees it: installed into a private XDG_DATA_HOME, the
# shared MIME database (update-mime-database) and xdg-mime (through gio) name backups by their
# name and by their first bytes.
set -eu
xml="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/mime/packages"
cp "$xml" "$home/mime/packages/"
update-mime-database "$home/mime"
printf 'MIVELBK1\000\000\000\002{}' > "$home/Mivel Backup 2026-01-01 000000.mivelbackup"
printf 'MIVELBK1\000\000\000\002{}' > "$home/renamed"
printf 'hello\n' > "$home/other.txt"
query() { XDG_DATA_HOME="$home" XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME LC_ALL=C.UTF-8 xdg-mime query filetype "$1"; }
fail=0
check() {
  got=$(query "$home/$1")
  if [ "$got" != "$2" ]; then echo "FAIL: $1 is $got, expected $2"; fail=1; else echo "ok: $1 is $got"; fi
}
check "Mivel Backup 2026-01-01 000000.mivelbackup" application/x-mivel-backup
check renamed application/x-mivel-backup
check other.txt text/plain
exit $fail
