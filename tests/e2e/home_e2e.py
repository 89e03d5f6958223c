#!/usr/bin/python3
"""The Home page in the real mivel binary on a private desktop (see panel_e2e.py), as a new user
meets it: the dashboard's link "mivel://dashboard?section=home" opens the page with Home off (its
card says so and offers "Turn on Home"); the click turns Home on (the settings file then holds
"home.enabled" true), the page says nothing is connected yet and looks for devices by itself:
"Find devices" reads "Looking…" while the scan runs and comes back when it is over. While Home
is off the household card "To look after" offers the region's home jobs; Follow turns one into
the user's job ("done recently") and the upkeep file holds it. Read through AT-SPI.

Usage: home_e2e.py MIVEL_BINARY"""
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
from panel_e2e import Desktop, extents, nodes, wait_for  # noqa: E402

MIVEL = None


def shown(name=None, contains=None):
    """The first node on screen in Mivel's windows with that name, or whose name holds `contains`,
    whatever its role."""
    for top in newuser.windows():
        for node in nodes(top):
            text = node.name or ""
            if (name is not None and text == name) or (contains is not None and contains in text):
                if newuser.on_screen(node):
                    return node
    return None


def scrolled_to(user, finder, over):
    """The node once the wheel, turned over the node `over` finds, has brought it on screen."""
    for _ in range(40):
        node = finder()
        if node is not None and newuser.on_screen(node):
            return user.settled(finder)
        anchor = over()
        if anchor is not None:
            x, y, w, h = extents(anchor)
            user.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "5")
        time.sleep(0.3)
    raise AssertionError("never scrolled to the control")


def upkeep_titles(user):
    try:
        with open(os.path.join(user.desktop.home, "data", "Mivan", "upkeep.json")) as f:
            return [item.get("title") for item in json.load(f)]
    except (OSError, ValueError, AttributeError):
        return []


class HomeEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), engine=False)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def test_1_home_starts_off_and_turns_on_from_the_page(self):
        user = self.user
        user.open_link("mivel://dashboard?section=home")
        wait_for("the Home is off card", lambda: shown(name="Home is off"), 40)
        wait_for("the card's words", lambda: shown(contains="connect your TV, lights and plugs from this computer"), 10)
        self.assertIsNone(newuser.find("push button", name="Find devices"), "no scan while Home is off")
        user.shot("home-off.png")
        # The household card offers the region's home jobs; following one makes it the user's.
        follow = lambda: newuser.find("push button", name="Follow Test smoke alarms")  # noqa: E731
        wait_for("the jobs to follow", follow, 20)
        user.click_until("Follow Test smoke alarms",
                         lambda: scrolled_to(user, follow, lambda: shown(name="Home is off") or shown(contains="To look after")),
                         lambda: shown(name="done recently"))
        wait_for("the kept job", lambda: "Test smoke alarms" in upkeep_titles(user) or None, 10)
        self.assertIsNone(newuser.find("push button", name="Follow Test smoke alarms"))
        user.shot("home-upkeep.png")
        for _ in range(20):  # back to the top of the page
            anchor = shown(contains="To look after") or shown(name="Home is off")
            if anchor is not None:
                x, y, w, h = extents(anchor)
                user.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "4")
        user.click_until("Turn on Home", lambda: newuser.find("push button", name="Turn on Home"),
                         lambda: user.stored_is("home.enabled", True))
        # Nothing is connected: the page says so and looks by itself, then offers to look again.
        wait_for("the empty card", lambda: shown(contains="Nothing connected yet"), 20)
        wait_for("the finished scan", lambda: newuser.find("push button", name="Find devices"), 40)
        self.assertIsNone(shown(name="Home is off"))
        user.shot("home-on.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
