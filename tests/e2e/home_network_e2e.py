#!/usr/bin/python3
"""The Home page of the real mivel binary on a home network of its own (homenet.py: two network
namespaces joined by a veth pair on private addresses, an avahi-daemon on each side on a system
bus of its own). The devices' side announces a WLED light strip, a first-generation Shelly plug
that announces only the plain web service, and a Roku TV (home_fakes.py answers for them). As a
new user: Home turned on from the page, the scan finds all three; the light and the TV are
connected from their cards; the light is switched from the page (the strip is asked) and by
asking in the panel (the stand-in model calls home_set); the TV's input is changed from its
controls; unplugged, the TV shows as not answering. Read through AT-SPI.

Usage: home_network_e2e.py MIVEL_BINARY"""
import json
import os
import signal
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import homenet  # noqa: E402
from home_e2e import shown  # noqa: E402
import newuser  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, nodes, read_text, wait_for  # noqa: E402

MIVEL = None
HERE = os.path.dirname(os.path.abspath(__file__))
LAMP, PLUG, TV = "192.168.77.2", "192.168.77.3", "192.168.77.4"


def shown_names():
    return [node.name for top in newuser.windows() for node in nodes(top) if node.name and newuser.on_screen(node)]


class HomeNetworkEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = homenet.HomeNetwork.missing()
        if missing:
            raise AssertionError("a home network can't be made here: " + missing)
        cls.net = homenet.HomeNetwork([LAMP, PLUG, TV])
        try:
            cls.desktop = Desktop()
        except Exception:
            cls.net.close()
            raise
        d, net = cls.desktop, cls.net
        cls.requests = os.path.join(d.root, "devices.jsonl")
        cls.fakes = net.in_devices([sys.executable, os.path.join(HERE, "home_fakes.py"), cls.requests, LAMP, PLUG, TV],
                                   log=os.path.join(d.root, "fakes.log"))
        net.announce("Desk lamp", "_wled._tcp", 80, "wled-desk.local", LAMP, ["mac=e8db84a1b2c3"])
        net.announce("shellyplug-s-84CCA8A11B2E", "_http._tcp", 80, "shellyplug-s-84CCA8A11B2E.local", PLUG)
        net.announce("Living room TV", "_airplay._tcp", 7000, "roku-living.local", TV)
        # The app runs on the home network's side: its own loopback (where a stand-in model of
        # its own answers, logging to the same file) and the avahi-daemon there.
        port_file = os.path.join(d.root, "home-engine-port")
        net.start(net.app_command([sys.executable, os.path.join(HERE, "standin_engine.py"), port_file]),
                  {"STANDIN_LOG": d.engine_log})
        d.engine_url = "http://127.0.0.1:" + wait_for("the stand-in model at home", lambda: read_text(port_file), 20)
        wrapper = os.path.join(d.root, "mivel-at-home")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join("'%s'" % part for part in net.app_command([MIVEL])))
        os.chmod(wrapper, stat.S_IRWXU)
        try:
            cls.mivel, cls.user = newuser.ready(d, wrapper, log=os.path.join(d.root, "mivel.log"))
        except Exception:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        cls.net.close()

    def asked(self, device, path_start, method=None):
        lines = (read_text(self.requests) or "").splitlines()
        hits = [json.loads(line) for line in lines if line.strip()]
        return [h for h in hits if h["device"] == device and h["path"].startswith(path_start)
                and (method is None or h["method"] == method)] or None

    def test_1_finds_the_devices(self):
        user = self.user
        user.open_link("mivel://dashboard?section=home")
        user.click_until("Turn on Home", lambda: find("push button", name="Turn on Home"),
                         lambda: user.stored_is("home.enabled", True))
        try:
            wait_for("the light strip found", lambda: shown(contains="Desk lamp"), 60)
            wait_for("the plug found", lambda: shown(contains="shellyplug-s-84CCA8A11B2E"), 30)
            wait_for("the TV found", lambda: shown(contains="Living room TV"), 30)
        finally:
            user.shot("home-found.png")

    def connect(self, title, name, room):
        user, d = self.user, self.desktop
        user.click(wait_for("its Connect", lambda: find("push button", name="Connect " + title), 20))
        try:
            field = wait_for("the name field", lambda: find("text", name="Name"), 60)
            user.type_into(lambda: find("text", name="Name"), name)
            user.type_into(lambda: find("text", name="Room"), room)
            user.click(wait_for("Done", lambda: find("push button", name="Done"), 10))
            wait_for("the sheet closed", lambda: find("text", name="Name") is None or None, 30)
        except AssertionError:
            user.shot("connect-%s.png" % name.replace(" ", "-"))
            print(shown_names())
            raise

    def test_2_connects_and_switches_the_light(self):
        user = self.user
        self.connect("Desk lamp", "Desk lamp", "Study")
        switch = wait_for("the light's switch", lambda: find("check box", name="Desk lamp"), 30)
        self.assertFalse(newuser.checked(switch))
        user.click(switch)
        wait_for("the strip asked to turn on", lambda: self.asked("lamp", "/json/state", "POST"), 20)
        self.assertEqual(json.loads(self.asked("lamp", "/json/state", "POST")[-1]["body"]).get("on"), True)
        wait_for("the switch on", lambda: newuser.checked(find("check box", name="Desk lamp")) or None, 20)
        user.shot("home-light-on.png")

    def test_3_switches_the_light_by_asking(self):
        user = self.user
        before = len(self.asked("lamp", "/json/state", "POST") or [])
        user.show_panel()
        composer = user.focus_composer()
        self.desktop.xdotool("key", "ctrl+n")
        request = 'call home_set {"device": "Desk lamp", "power": "off"}'
        self.desktop.xdotool("type", "--delay", "8", request)
        wait_for("the request in the field", lambda: request in composer().queryText().getText(0, -1) or None, 10)
        self.desktop.xdotool("key", "Return")
        try:
            # Changing a device asks first.
            user.click(wait_for("the question's Do it", lambda: find("push button", name="Do it"), 30))
            wait_for("the strip asked to turn off",
                     lambda: len(self.asked("lamp", "/json/state", "POST") or []) > before or None, 30)
        except AssertionError:
            user.shot("home-ask.png")
            print(shown_names())
            raise
        self.assertEqual(json.loads(self.asked("lamp", "/json/state", "POST")[-1]["body"]).get("on"), False)

    def test_4_connects_the_tv_and_changes_its_input(self):
        user = self.user
        user.open_link("mivel://dashboard?section=home")
        self.connect("Living room TV", "Living room TV", "Living room")
        try:
            wait_for("the TV on the page", lambda: shown(contains="Living room TV"), 30)
            # The TV's own inputs, as its answer names them, in a menu; choosing one switches to it.
            user.click(wait_for("the input menu", lambda: find("push button", name="Choose"), 30))
            user.click(wait_for("Game console", lambda: find("menu item", name="Game console"), 10))
            wait_for("the TV told", lambda: self.asked("tv", "/launch/tvinput.hdmi2", "POST"), 30)
        except AssertionError:
            user.shot("home-tv.png")
            print(shown_names())
            raise

    def test_5_an_unplugged_tv_shows_as_not_answering(self):
        user = self.user
        os.kill(self.fakes.pid, signal.SIGUSR1)
        wait_for("the TV unplugged", lambda: self.asked("tv", "unplugged"), 10)
        user.open_link("mivel://dashboard?section=home")
        try:
            # The page reads its devices again every 15 seconds while it is shown.
            wait_for("the TV not reachable", lambda: shown(name="Living room TV: Not reachable"), 60)
            wait_for("no remote for a TV that is gone", lambda: find("push button", name="Choose") is None or None, 10)
        finally:
            user.shot("home-tv-gone.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
