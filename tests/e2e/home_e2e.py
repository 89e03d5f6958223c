#!/usr/bin/python3
"""The Home page in the real mivel binary on a private desktop (see panel_e2e.py), as a new user
meets it: the dashboard's link "mivel://dashboard?section=home" opens the page with Home off (its
card says so and offers "Turn on Home"); the click turns Home on (the settings file then holds
"home.enabled" true), the page says nothing is connected yet and looks for devices by itself:
"Find devices" reads "Looking…" while the scan runs and comes back when it is over. Read through
AT-SPI.

Usage: home_e2e.py MIVEL_BINARY"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
from panel_e2e import Desktop, nodes, wait_for  # noqa: E402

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
