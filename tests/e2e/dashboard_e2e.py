#!/usr/bin/python3
"""Opens the dashboard window of the real mivel binary as a person would, on a private desktop:
by a mivel://dashboard link (a second start hands it to the running app) and by the panel
footer's Dashboard button after the window was closed. Checks the window's title and size, and
what it shows: the pages the areas brought, or the plain empty state when none did; its update
button, and Ctrl+K's palette offering "Update now" with the footer's update button. Read
through AT-SPI, driven with xdotool and wmctrl.

Usage: dashboard_e2e.py MIVEL_BINARY"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, Panel, extents, mivel_frame, nodes, wait_for  # noqa: E402

MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
# The pages of this build's areas, by tab title; none yet means the empty state.
PAGE_TITLES = ("Today", "Health", "Work", "Life", "Trips", "Computer", "Home")
# The tabs of a page's own parts (the computer page's), which the window's tree shows beside the
# sections' tabs.
PART_TITLES = ("Now", "Power", "History")
# The usual 1320 x 900 doesn't fit the private desktop's 1440 x 900 screen with a title bar above
# it: the window is made shorter so that its title bar stays on the screen.
SIZE = (1320, 860)


def is_dashboard(frame):
    for node in nodes(frame):
        if node.getRoleName() in ("page tab list",) and node.name == "Dashboard pages":
            return True
        if node.getRoleName() == "heading" and node.name == "No pages yet":
            return True
    return False


def dashboard():
    return mivel_frame(is_dashboard)


def shown_node(frame, role, name):
    """The node of that role and name with an on-screen box; none when there is none."""
    for node in nodes(frame):
        box = extents(node)
        if node.getRoleName() == role and node.name == name and box and box[2] > 0 and box[3] > 0 and box[0] > -10000:
            return node
    return None


def shown_names(frame):
    names = []
    for node in nodes(frame):
        box = extents(node)
        if box and box[2] > 0 and box[3] > 0 and box[0] > -10000:
            names.append((node.getRoleName(), node.name))
    return names


class DashboardEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.mivel_log = os.path.join(d.root, "mivel.log")
        cls.mivel, _ = newuser.ready(d, MIVEL, log=cls.mivel_log, consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def window_id(self, title):
        """The X window of that title at the dashboard's size (the panel may share the title)."""
        out = subprocess.run(["wmctrl", "-l", "-G"], env=self.desktop.env, capture_output=True, text=True,
                             timeout=10).stdout
        for line in out.splitlines():
            parts = line.split(None, 7)
            if len(parts) == 8 and parts[7] == title and (int(parts[4]), int(parts[5])) == SIZE:
                return parts[0]
        return None

    def check_window(self, frame):
        tabs = [name for role, name in shown_names(frame) if role == "page tab"]
        if tabs:
            self.assertTrue(set(tabs) <= set(PAGE_TITLES + PART_TITLES), tabs)
            self.assertTrue(set(tabs) & set(PAGE_TITLES), tabs)
        else:
            # No area of this build brings a page: the window says so plainly.
            self.assertIn(("heading", "No pages yet"), shown_names(frame))
        x, y, w, h = extents(frame)
        self.assertEqual((w, h), SIZE)
        self.assertGreaterEqual(y, 20, "the title bar above the window is on the screen")

    def test_1_link_opens_the_dashboard(self):
        self.desktop.start([MIVEL, "mivel://dashboard?section=life"], extra=ENV)
        frame = wait_for("the dashboard window", dashboard, 30)
        self.check_window(frame)
        # The life page when an area brought one, else the page shown stays on the first:
        # titled "Life" there, "Mivel" on today or with no pages.
        tabs = [name for role, name in shown_names(frame) if role == "page tab"]
        expected = "Life" if "Life" in tabs else ("Mivel" if not tabs or tabs[0] == "Today" else tabs[0])
        wait_for("the window's title", lambda: dashboard().name == expected or None, 10)

    def test_1b_ctrl_k_offers_update_now(self):
        frame = wait_for("the dashboard window", dashboard, 30)
        # The section bar's update button, in its compact form.
        wait_for("the update button", lambda: shown_node(dashboard(), "push button", "Update"), 10)
        wid = wait_for("the dashboard in the window list", lambda: self.window_id(frame.name), 10)
        self.desktop.xdotool("windowactivate", "--sync", wid)
        self.desktop.xdotool("key", "--clearmodifiers", "ctrl+k")
        # The palette's first command, and its footer's update button.
        wait_for("the palette's \"Update now\"", lambda: shown_node(dashboard(), "push button", "Update now"), 15)
        self.assertIsNotNone(shown_node(dashboard(), "push button", "Update  Ctrl+R"))
        self.desktop.xdotool("key", "Escape")
        wait_for("the palette to close", lambda: shown_node(dashboard(), "push button", "Update now") is None or None, 10)

    def test_2_panel_footer_reopens_it(self):
        frame = wait_for("the dashboard window", dashboard, 30)
        wid = wait_for("the dashboard in the window list", lambda: self.window_id(frame.name), 10)
        subprocess.run(["wmctrl", "-i", "-c", wid], env=self.desktop.env, check=True, timeout=10)
        wait_for("the dashboard to close", lambda: dashboard() is None or None, 15)
        # The panel's footer button brings it back.
        self.desktop.xdotool("key", "--clearmodifiers", "super+space")
        button = lambda: self.panel.find("push button", name="Dashboard — today, health, work, life, trips, computer and home")  # noqa: E731
        if not wait_for("the panel", lambda: self.panel.find("text", name="Request"), 5):
            self.desktop.start([MIVEL], extra=ENV)
        node = wait_for("the footer's Dashboard button", button, 20)
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        frame = wait_for("the dashboard window again", dashboard, 30)
        self.check_window(frame)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
