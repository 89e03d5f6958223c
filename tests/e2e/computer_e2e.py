#!/usr/bin/python3
"""The computer's tools through the real mivel binary on a private desktop (see panel_e2e.py):
dark mode changed from a chat and put back with the card's Undo, read with gsettings (GLib's
keyfile backend in the test's own home), and two xterm windows laid side by side, read back
with wmctrl.

Usage: computer_e2e.py MIVEL_BINARY"""
import os
import subprocess
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for


class ComputerEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        d.env["GSETTINGS_BACKEND"] = "keyfile"
        for name in ("Leftterm", "Rightterm"):
            d.start(["xterm", "-name", name.lower(), "-class", name, "-T", name, "-e", "sleep", "600"])
        for name in ("Leftterm", "Rightterm"):
            wait_for(name, lambda: name in cls.wmctrl(), 20)
        # A new user's first start, the local model chosen and the mail question answered no.
        cls.mivel, _ = newuser.ready(d, panel_e2e.MIVEL, log=os.path.join(d.root, "mivel.log"), consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    @classmethod
    def wmctrl(cls):
        return subprocess.run(["wmctrl", "-lG"], env=cls.desktop.env, capture_output=True, text=True,
                              timeout=10).stdout

    def geometry(self, title):
        for line in self.wmctrl().splitlines():
            parts = line.split(None, 7)
            if len(parts) == 8 and parts[7] == title:
                return tuple(int(v) for v in parts[2:6])
        return None

    def color_scheme(self):
        return subprocess.run(["gsettings", "get", "org.gnome.desktop.interface", "color-scheme"],
                              env=self.desktop.env, capture_output=True, text=True, timeout=10).stdout.strip()

    def setUp(self):
        frame = wait_for("the panel", self.panel.frame, 10)
        self.assertTrue(frame)
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")

    def send(self, text):
        self.desktop.xdotool("type", "--delay", "8", text)
        self.desktop.xdotool("key", "Return")

    def test_1_dark_mode_and_its_undo(self):
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "color-scheme", "default"],
                       env=self.desktop.env, check=True, timeout=10)
        self.send('call system_settings {"setting": "dark_mode", "value": "on"}')
        wait_for("dark mode", lambda: self.color_scheme() == "'prefer-dark'", 30)
        wait_for("the Undo button", lambda: self.panel.find("push button", name="Undo"), 30)
        # Clicked again if the answer was still being laid out under the pointer.
        for attempt in range(3):
            x, y, w, h = panel_e2e.extents(self.panel.find("push button", name="Undo"))
            self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
            try:
                wait_for("light mode again", lambda: self.color_scheme() == "'default'", 10)
                break
            except AssertionError:
                if attempt == 2 or not self.panel.find("push button", name="Undo"):
                    raise

    def test_2_two_terminals_side_by_side(self):
        self.send('call arrange_windows {"layout": "split", "apps": ["Leftterm", "Rightterm"]}')
        # The screen is 1440 wide with no panel: halves of 716 with 8 pixels between.
        wait_for("the right terminal on the right half",
                 lambda: (self.geometry("Rightterm") or (0,))[0] >= 700, 30)
        left = self.geometry("Leftterm")
        right = self.geometry("Rightterm")
        self.assertLess(left[0], 40, left)
        self.assertLess(abs(right[0] - 724), 40, right)
        self.assertLess(left[0] + left[2], right[0], (left, right))
        self.assertGreater(left[3], 800, left)


if __name__ == "__main__":
    panel_e2e.MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
