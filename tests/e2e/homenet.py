#!/usr/bin/python3
"""A home network of its own for end-to-end tests: two network namespaces joined by a veth pair on
private addresses, the app's side (192.168.77.1) and the devices' side, each with an avahi-daemon
on a system bus of its own (never the machine's bus, daemon or network). Devices are announced
with avahi-publish from the devices' side, so the app's daemon hears them over multicast as it
would on a real home network; the fakes listen on the devices' side's addresses.

Needs root (network namespaces); `HomeNetwork.missing()` says what is missing, for a test to fail
with that reason."""
import os
import shutil
import subprocess
import tempfile
import time
import uuid

from panel_e2e import end_all, spawn

APP_ADDRESS = "192.168.77.1"
PREFIX = 24

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
"""

AVAHI_CONFIG = """[server]
host-name={host}
use-ipv4=yes
use-ipv6=no
allow-interfaces={interface}
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
[reflector]
enable-reflector=no
[rlimits]
"""


def _run(*argv, check=True):
    return subprocess.run(list(argv), check=check, capture_output=True, text=True, timeout=30)


class HomeNetwork:
    """Call close() (or use as a context manager) to take it all down again."""

    @staticmethod
    def missing():
        """Why a home network can't be made here; None when it can."""
        if os.geteuid() != 0:
            return "network namespaces need root"
        for tool in ("ip", "unshare", "avahi-daemon", "avahi-publish", "dbus-daemon"):
            if not shutil.which(tool):
                return tool + " is not installed"
        return None

    def __init__(self, device_addresses):
        tag = uuid.uuid4().hex[:6]
        self.root = tempfile.mkdtemp(prefix="mivel-homenet-")
        self.app_ns, self.devices_ns = "mivel-app-" + tag, "mivel-dev-" + tag
        self.app_if, self.devices_if = "mva" + tag, "mvd" + tag
        self.device_addresses = list(device_addresses)
        self.processes = []
        self.made = []
        try:
            self._make_link()
            self.app_bus = self._side("app", self.app_ns, self.app_if)
            self.devices_bus = self._side("devices", self.devices_ns, self.devices_if)
        except Exception:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _make_link(self):
        for ns in (self.app_ns, self.devices_ns):
            _run("ip", "netns", "add", ns)
            self.made.append(ns)
            _run("ip", "-n", ns, "link", "set", "lo", "up")
        _run("ip", "link", "add", self.app_if, "netns", self.app_ns, "type", "veth",
             "peer", "name", self.devices_if, "netns", self.devices_ns)
        _run("ip", "-n", self.app_ns, "addr", "add", "%s/%d" % (APP_ADDRESS, PREFIX), "dev", self.app_if)
        for address in self.device_addresses:
            _run("ip", "-n", self.devices_ns, "addr", "add", "%s/%d" % (address, PREFIX), "dev", self.devices_if)
        for ns, interface in ((self.app_ns, self.app_if), (self.devices_ns, self.devices_if)):
            _run("ip", "-n", ns, "link", "set", interface, "up", "multicast", "on")

    def _side(self, name, ns, interface):
        """A system bus and an avahi-daemon for one side; returns the bus's address."""
        folder = os.path.join(self.root, name)
        os.makedirs(folder)
        socket = os.path.join(folder, "system_bus")
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(socket=socket))
        bus = self.start(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"], {})
        address = "unix:path=" + socket
        deadline = time.monotonic() + 10
        while not os.path.exists(socket):
            if time.monotonic() > deadline or bus.poll() is not None:
                raise AssertionError("the %s side's system bus didn't start" % name)
            time.sleep(0.05)
        avahi_conf = os.path.join(folder, "avahi-daemon.conf")
        with open(avahi_conf, "w") as f:
            f.write(AVAHI_CONFIG.format(host="mivel-" + name, interface=interface))
        # The daemon's run folder (its pid file and socket) is private: a mount namespace of its own.
        os.makedirs("/run/avahi-daemon", exist_ok=True)
        self.start(["ip", "netns", "exec", ns, "unshare", "--mount", "sh", "-c",
                    "mount -t tmpfs tmpfs /run/avahi-daemon && exec avahi-daemon -f \"$0\" --no-drop-root "
                    "--no-chroot --no-rlimits", avahi_conf],
                   {"DBUS_SYSTEM_BUS_ADDRESS": address}, log=os.path.join(folder, "avahi.log"))
        deadline = time.monotonic() + 15
        while True:
            state = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.Avahi",
                                    "/", "org.freedesktop.Avahi.Server.GetState"],
                                   capture_output=True, text=True, timeout=10)
            if state.returncode == 0 and "int32 2" in state.stdout:  # running
                break
            if time.monotonic() > deadline:
                with open(os.path.join(folder, "avahi.log")) as f:
                    raise AssertionError("the %s side's avahi-daemon isn't running: %s" % (name, f.read()[-2000:]))
            time.sleep(0.2)
        return address

    def start(self, argv, env, log=None):
        process = spawn(argv, dict(os.environ, **env), log)
        self.processes.append(process)
        return process

    def in_devices(self, argv, log=None, env=None):
        """Runs a program on the devices' side (its fakes)."""
        return self.start(["ip", "netns", "exec", self.devices_ns] + list(argv), env or {}, log=log)

    def announce(self, name, service_type, port, host, address, txt=()):
        """Announces a service of a device at `address` under the host name `host` (".local"),
        as the device itself would; returns the publisher, whose end withdraws it."""
        env = {"DBUS_SYSTEM_BUS_ADDRESS": self.devices_bus}
        self.start(["avahi-publish", "-a", "-R", host, address], env)
        return self.start(["avahi-publish", "-s", "-H", host, name, service_type, str(port)] + list(txt), env)

    def app_command(self, argv):
        """`argv` run on the app's side, with its system bus."""
        return ["ip", "netns", "exec", self.app_ns, "env", "DBUS_SYSTEM_BUS_ADDRESS=" + self.app_bus] + list(argv)

    def close(self):
        end_all(self.processes)
        self.processes = []
        for ns in self.made:
            _run("ip", "netns", "delete", ns, check=False)
        self.made = []
        shutil.rmtree(self.root, ignore_errors=True)
