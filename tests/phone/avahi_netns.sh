#!/usr/bin/env bash
# A private Avahi daemon for the discovery tests: run as
#   unshare --net --mount --fork bash avahi_netns.sh DIR
# In its own network namespace (a veth pair, 10.77.0.1 on one end, multicast on) and mount
# namespace (its own /run/avahi-daemon), with its own system bus at unix:path=DIR/bus, never the
# machine's bus, daemon or network. Prints "ready" once the daemon owns its name; then reads
# commands on standard input: "stop" ends the daemon, "start" starts it again; end of input ends
# everything.
set -euo pipefail
dir="${1:?usage: avahi_netns.sh DIR}"
ip link set lo up
ip link add mv0 type veth peer name mv1
ip link set mv0 multicast on up
ip link set mv1 multicast on up
ip addr add 10.77.0.1/24 dev mv0
mkdir -p /run/avahi-daemon
mount --make-rprivate /
mount -t tmpfs tmpfs /run/avahi-daemon

cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
cat >"$dir/avahi.conf" <<CONF
[server]
host-name=mivel-test
use-ipv4=yes
use-ipv6=no
allow-interfaces=mv0
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF

dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile &
bus=$!
for _ in $(seq 100); do [ -S "$dir/bus" ] && break; sleep 0.05; done
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus"

avahi=""
start() {
  avahi-daemon -f "$dir/avahi.conf" --no-drop-root --no-chroot --no-rlimits --no-proc-title >>"$dir/avahi.log" 2>&1 &
  avahi=$!
  for _ in $(seq 200); do
    dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetVersionString \
      >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "the daemon didn't start" >&2
  return 1
}
stop() {
  [ -n "$avahi" ] && kill "$avahi" 2>/dev/null && wait "$avahi" 2>/dev/null || true
  avahi=""
}
trap 'stop; kill $bus 2>/dev/null || true' EXIT

start
echo ready
while read -r command; do
  case "$command" in
    stop) stop; echo stopped ;;
    start) start; echo started ;;
  esac
done
