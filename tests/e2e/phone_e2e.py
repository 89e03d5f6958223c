#!/usr/bin/python3
"""The phone link of the real mivel binary on a private desktop (see panel_e2e.py), with the
reference phone (tests/phone/reference_phone.py, python3-nacl) as the phone and an unlocked GNOME
Keyring for the phones' keys. As a new user: "Pair Phone…" from the status menu opens the pairing
window; its QR code, read off the screen with zbarimg, is the pairing link with its items in order;
the code shows as "ABCD EFGH" with "Works once, for 9:59"; a wrong code is hung up (link.log says
why) and the right one typed "abcd-efgh" pairs: "Paired with …". Settings › Phone lists the phone
with when it last connected; the phone reconnects without a code; Remove ends its live session at
once; "Pair a phone…" opens the window again; the switch off stops the link and on brings it back.
The screens are taken light and dark (a stand-in settings portal on the session bus tells the
colour scheme). Read through AT-SPI, driven with xdotool.

Usage: phone_e2e.py MIVEL_BINARY
       phone_e2e.py --portal SCHEME_FILE   (the stand-in settings portal this run starts)"""
import json
import os
import re
import socket
import subprocess
import sys
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE_PHONE = os.path.join(HERE, "..", "phone", "reference_phone.py")
MIVEL = None
CODE = re.compile(r"^[A-Z2-9]{4} [A-Z2-9]{4}$")
PAIRING_LINK = re.compile(r"^mivan://pair\?code=([A-Z2-9]{8})&mac=([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})"
                          r"&name=([^&]+)$")
WINDOW = "Pair Phone"


def portal(scheme_file):
    """org.freedesktop.portal.Settings answering the colour scheme written in `scheme_file`
    (0 light, 1 dark) and telling each change of it."""
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    def scheme():
        try:
            with open(scheme_file) as f:
                return int(f.read().strip() or 0)
        except (OSError, ValueError):
            return 0

    class Settings(dbus.service.Object):
        @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
        def Read(self, namespace, key):
            if (namespace, key) == ("org.freedesktop.appearance", "color-scheme"):
                return dbus.UInt32(scheme(), variant_level=1)
            raise dbus.exceptions.DBusException("no such setting", name="org.freedesktop.portal.Error.NotFound")

        @dbus.service.signal("org.freedesktop.portal.Settings", signature="ssv")
        def SettingChanged(self, namespace, key, value):
            pass

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)  # noqa: F841 (held while it runs)
    settings = Settings(bus, "/org/freedesktop/portal/desktop")
    last = [scheme()]

    def look():
        now = scheme()
        if now != last[0]:
            last[0] = now
            settings.SettingChanged("org.freedesktop.appearance", "color-scheme", dbus.UInt32(now, variant_level=1))
        return True

    GLib.timeout_add(200, look)
    GLib.MainLoop().run()


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[1] == "--portal":
    portal(sys.argv[2])
    sys.exit(0)

import newuser  # noqa: E402
from newuser import checked, find  # noqa: E402
from panel_e2e import Desktop, extents, nodes, ocr_text, read_text, wait_for  # noqa: E402

newuser.TAB_TITLES.setdefault("iphone", "Phone")


def shown(pattern, window=None):
    """The first name on screen in Mivel's windows (or the one titled `window`) matching `pattern`."""
    for top in newuser.windows():
        if window is not None and top.name != window:
            continue
        for node in nodes(top):
            if node.name and re.search(pattern, node.name) and newuser.on_screen(node):
                return node.name
    return None


class PhoneEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        try:
            cls.scheme = os.path.join(d.root, "scheme")
            with open(cls.scheme, "w") as f:
                f.write("0")
            d.start(["/usr/bin/python3", os.path.abspath(__file__), "--portal", cls.scheme],
                    log=os.path.join(d.root, "portal.log"))
            unlock = subprocess.Popen(["gnome-keyring-daemon", "--replace", "--unlock", "--components=secrets",
                                       "--foreground"], env=d.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
            unlock.stdin.write(b"mivel-test")
            unlock.stdin.close()
            d.processes.append(unlock)
            wait_for("the keyring", lambda: subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                 "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.secrets"], env=d.env,
                capture_output=True).returncode == 0 or None, 10)
            cls.data = os.path.join(d.home, "data", "Mivan")
            cls.link_log = os.path.join(cls.data, "link.log")
            cls.app, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), engine=False)
            cls.port = wait_for("the link listening", cls.listening_port, 60)
        except Exception:
            d.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    @classmethod
    def listening_port(cls):
        """The port of the link's latest start, as link.log tells it."""
        ports = re.findall(r"started as .* on port (\d+),", read_text(cls.link_log) or "")
        return int(ports[-1]) if ports else None

    def log_has(self, text):
        return text in (read_text(self.link_log) or "") or None

    def phone(self, scenario, *extra, wait=True):
        """The reference phone through one scenario against the link's port."""
        argv = ["/usr/bin/python3", REFERENCE_PHONE, str(self.port), scenario,
                "--key-file", os.path.join(self.desktop.root, "phone-key"), *extra]
        process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if not wait:
            return process
        out, err = process.communicate(timeout=90)
        self.assertEqual(process.returncode, 0, err)
        return json.loads(out)

    def in_dark(self, name, prepare=lambda: None):
        """A shot of the screen light and then dark (the portal tells the change); light again after."""
        self.user.shot(name + "-light.png")
        with open(self.scheme, "w") as f:
            f.write("1")
        time.sleep(1.5)
        prepare()
        self.user.shot(name + "-dark.png")
        with open(self.scheme, "w") as f:
            f.write("0")
        time.sleep(1.0)

    def menu_item(self, title):
        """The screen position of the status menu's item `title`, read from the screen (the pop-up
        menu isn't on the accessibility bus): the menu opens from the panel's menu button."""
        self.user.show_panel()
        button = self.user.settled(lambda: find("push button", contains="Menu"), "the menu button")
        self.user.click(button)
        shot = os.path.join(self.desktop.root, "menu.png")
        crop = os.path.join(self.desktop.root, "menu-crop.png")
        words = [w.rstrip("….") for w in title.split()]
        bx, by, _, _ = extents(button)
        cx, cy = max(0, bx - 40), max(0, by - 420)

        def found():
            self.desktop.screenshot(shot)
            subprocess.run(["convert", shot, "-crop", "480x840+%d+%d" % (cx, cy), "+repage", "-resize", "200%", crop],
                           check=True, timeout=30)
            rows = [line.split("\t") for line in ocr_text(crop, "tsv").splitlines()[1:]]
            rows = [r for r in rows if len(r) == 12 and r[11].strip()]
            for i in range(len(rows) - len(words) + 1):
                if [r[11].strip().rstrip("….") for r in rows[i:i + len(words)]] == words:
                    left, top, width, height = (int(v) for v in rows[i][6:10])
                    return cx + (left + width // 2) // 2, cy + (top + height // 2) // 2
            return None
        return wait_for("the menu's " + title, found, 30, 1)

    def the_code(self):
        return wait_for("the code", lambda: shown(CODE.pattern, WINDOW), 20)

    def test_1_pair_phone_opens_the_window_and_a_typed_code_pairs(self):
        x, y = self.menu_item("Pair Phone…")
        self.desktop.xdotool("mousemove", str(x), str(y), "click", "1")
        wait_for("the pairing window", lambda: self.user.search("^" + WINDOW + "$"), 30)
        code = self.the_code()
        self.assertRegex(shown("^Works once, for ", WINDOW) or "", r"^Works once, for (9:5\d|10:00)$")

        # The QR code on the screen is the pairing link, its items in order.
        screen = os.path.join(self.desktop.root, "pairing.png")
        self.desktop.screenshot(screen)
        read = subprocess.run(["zbarimg", "--raw", "-q", screen], capture_output=True, text=True, timeout=60).stdout.strip()
        link = PAIRING_LINK.match(read)
        self.assertIsNotNone(link, read)
        self.assertEqual(link.group(1), code.replace(" ", ""))
        self.in_dark("pairing-window")

        # A wrong code is hung up, and the log says why.
        wrong = self.phone("wrongcode", "--code", "zzzz-2222")
        self.assertTrue(wrong.get("closedEarly"), wrong)
        wait_for("the wrong code logged", lambda: self.log_has("wrong pairing code"), 15)
        self.assertEqual(self.the_code(), code, "one miss leaves the code as it was")

        # The right one typed as a person would: lower case, a hyphen in the middle.
        typed = code.replace(" ", "-").lower()
        paired = self.phone("pair-hangup", "--code", typed, "--name", "Ana's phone")
        self.assertEqual(paired.get("deviceKeyLength"), 32, paired)
        self.assertEqual(paired["welcome"]["macID"], link.group(2))
        self.assertEqual(paired["welcome"]["mac"], urllib.parse.unquote(link.group(3)))
        wait_for("Paired with …", lambda: shown(r"^Paired with Ana's phone$", WINDOW), 20)
        self.in_dark("paired")
        phones = json.loads(read_text(os.path.join(self.data, "phones.json")))
        self.assertEqual([p["name"] for p in phones], ["Ana's phone"])
        self.assertNotIn("key", json.dumps(phones).lower(), "keys stay in the keyring")
        self.user.click(self.user.settled(lambda: find("push button", name="Done", window=WINDOW), "Done"))
        wait_for("the window closed", lambda: not self.user.search("^" + WINDOW + "$") or None, 20)
        self.assertFalse(self.phone("pair-hangup", "--code", typed).get("deviceKeyLength"), "the code worked once")

    def test_2_settings_lists_the_phone_and_remove_ends_its_session(self):
        window = self.user.open_settings("iphone")
        wait_for("the phone listed", lambda: find("label", name="Ana's phone", window=window), 30)
        self.assertTrue(shown(r"^Last connected ", window))
        self.in_dark("phone-settings")

        # It reconnects without a code and stays until removed.
        session = self.phone("session", "--linger", "40", wait=False)
        wait_for("the session", lambda: self.log_has("session with Ana's phone"), 30)
        wait_for("connected now", lambda: shown("connected now", window), 20)
        started = time.monotonic()
        self.user.click(self.user.settled(lambda: find("push button", name="Remove Ana's phone", window=window), "Remove"))
        out, _ = session.communicate(timeout=60)
        self.assertLess(time.monotonic() - started, 15, "hung up at once, not after the phone's 40 s")
        seen = json.loads(out)
        self.assertIn("logReply", seen, "the session was answered before it ended")
        self.assertTrue(seen.get("hungUp") or seen.get("closedEarly"), seen)
        wait_for("the phone gone from the list", lambda: not find("label", name="Ana's phone", window=window) or None, 20)
        self.assertEqual(json.loads(read_text(os.path.join(self.data, "phones.json"))), [])
        self.assertTrue(self.phone("session", "--linger", "1").get("closedEarly"), "its key opens nothing now")

    def test_3_pair_a_phone_and_the_switch(self):
        window = self.user.open_settings("iphone")
        self.user.click(self.user.settled(lambda: find("push button", name="Pair a phone…", window=window), "Pair a phone…"))
        wait_for("the pairing window", lambda: self.user.search("^" + WINDOW + "$"), 30)
        code = self.the_code()
        # Closed with the title bar, the code stops working.
        self.user.close_window(WINDOW)
        self.assertTrue(self.phone("pair-hangup", "--code", code).get("closedEarly"), "a closed window's code works no more")

        switch = lambda: find("check box", name="Let my phone connect to Mivel", window=window)  # noqa: E731
        self.assertTrue(checked(self.user.settled(switch)))
        self.user.set_switch(switch, False, ("link.enabled", False))
        with self.assertRaises(OSError, msg="the link stopped listening"):
            socket.create_connection(("127.0.0.1", self.port), timeout=5).close()
        self.user.shot("phone-switched-off.png")
        # "Pair a phone…" does nothing while the link is off.
        self.user.click(self.user.settled(lambda: find("push button", name="Pair a phone…", window=window), "Pair a phone…"))
        time.sleep(3)
        self.assertFalse(self.user.search("^" + WINDOW + "$"), "no pairing window while the link is off")
        self.user.set_switch(switch, True, ("link.enabled", True))
        old = self.port
        type(self).port = wait_for("the link listening again", lambda: self.listening_port() if len(re.findall(
            r"started as ", read_text(self.link_log) or "")) >= 2 else None, 20)
        socket.create_connection(("127.0.0.1", self.port), timeout=5).close()
        self.assertTrue(old)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
