#!/usr/bin/python3
"""Settings › Suggestions in the real mivel binary on a private desktop (see panel_e2e.py), with a
location service that hasn't heard from this app yet: a stand-in GeoClue on a system bus of the
run's own, whose agent refuses when a client starts. The Daily Brief's "Use my location" stands
beside the city field, after the label, the first time the tab is drawn; pressed, it starts a
GeoClue client, and the refusal takes the button away. Read through AT-SPI, driven with xdotool.

Usage: settings_location_e2e.py MIVEL_BINARY
       settings_location_e2e.py --geoclue BUS_ADDRESS LOG_FILE   (the stand-in this run starts)"""
import json
import os
import subprocess
import sys
import unittest

MIVEL = None


def geoclue(address, log_file):
    """org.freedesktop.GeoClue2 with the service on (AvailableAccuracyLevel 8); a client's Start
    is refused as the desktop's agent does when the user says no. Each call is logged, a line each."""
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    def note(what):
        with open(log_file, "a") as f:
            f.write(what + "\n")

    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    name = dbus.service.BusName("org.freedesktop.GeoClue2", bus)  # noqa: F841 (held while it runs)

    class Client(dbus.service.Object):
        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ssv")
        def Set(self, interface, prop, value):
            note("Set " + prop)

        @dbus.service.method("org.freedesktop.GeoClue2.Client")
        def Start(self):
            note("Start")
            raise dbus.exceptions.DBusException("the user said no", name="org.freedesktop.DBus.Error.AccessDenied")

        @dbus.service.method("org.freedesktop.GeoClue2.Client")
        def Stop(self):
            note("Stop")

    class Manager(dbus.service.Object):
        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
        def Get(self, interface, prop):
            if prop == "AvailableAccuracyLevel":
                return dbus.UInt32(8, variant_level=1)
            raise dbus.exceptions.DBusException(prop, name="org.freedesktop.DBus.Error.UnknownProperty")

        @dbus.service.method("org.freedesktop.GeoClue2.Manager", out_signature="o")
        def GetClient(self):
            note("GetClient")
            return dbus.ObjectPath("/org/freedesktop/GeoClue2/Client/1")

    client = Client(bus, "/org/freedesktop/GeoClue2/Client/1")  # noqa: F841
    manager = Manager(bus, "/org/freedesktop/GeoClue2/Manager")  # noqa: F841
    GLib.MainLoop().run()


if __name__ == "__main__" and len(sys.argv) == 4 and sys.argv[1] == "--geoclue":
    geoclue(sys.argv[2], sys.argv[3])
    sys.exit(0)

import newuser  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, extents, read_text, wait_for  # noqa: E402

WINDOW = newuser.settings_title("suggestions")


class SettingsLocationEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        # The brief on, with a city of its own, so that nothing but the button asks for the location.
        settings = os.path.join(d.home, "config/Mivan/com.daliq.mivan.assistant.json")
        with open(settings) as f:
            kept = json.load(f)
        kept.update({"pro.brief": "notify", "pro.briefCity": "Lyon"})
        with open(settings, "w") as f:
            json.dump(kept, f)
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=d.env, capture_output=True, text=True, check=True).stdout.split()
        cls.system_bus, cls.system_bus_pid = bus[0], int(bus[1])
        cls.calls = os.path.join(d.root, "geoclue-calls.log")
        d.start(["/usr/bin/python3", os.path.abspath(__file__), "--geoclue", cls.system_bus, cls.calls],
                log=os.path.join(d.root, "geoclue.log"))
        wait_for("the stand-in GeoClue", lambda: "GeoClue2" in subprocess.run(
            ["busctl", "--address=" + cls.system_bus, "list", "--no-pager"], capture_output=True, text=True).stdout, 20)
        cls.log = os.path.join(d.root, "mivel.log")
        cls.app, cls.user = newuser.ready(d, MIVEL, log=cls.log, engine=False,
                                          env={"DBUS_SYSTEM_BUS_ADDRESS": cls.system_bus})

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        try:
            os.kill(cls.system_bus_pid, 15)
        except ProcessLookupError:
            pass

    def test_use_my_location_stands_beside_the_city_field_until_the_user_answers(self):
        user = self.user
        user.open_settings("suggestions")
        button = lambda: find("push button", name="Use my location", window=WINDOW)
        field = lambda: find("text", name="City for the weather", window=WINDOW)
        label = lambda: find("label", name="City for the weather", window=WINDOW)
        shown = user.settled(button, "Use my location")
        bx, by, bw, bh = extents(shown)
        fx, fy, fw, fh = extents(user.settled(field, "the city field"))
        lx, ly, lw, lh = extents(user.settled(label, "the city label"))
        user.shot("use-my-location.png")
        self.assertGreaterEqual(bx, fx + fw, "the button comes after the field")
        self.assertLessEqual(lx + lw, fx, "the label comes before the field")
        self.assertLess(abs((by + bh / 2) - (fy + fh / 2)), 4, "the button level with the field")
        self.assertNotIn("Start", read_text(self.calls) or "", "nothing asked before the button is pressed")

        user.click(shown)
        wait_for("a GeoClue client started", lambda: "Start" in (read_text(self.calls) or "") or None, 20)
        wait_for("the button gone after the refusal", lambda: button() is None or None, 20)
        self.assertEqual(user.stored().get("pro.briefCity"), "Lyon", "the city kept")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
