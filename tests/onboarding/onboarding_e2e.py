#!/usr/bin/python3
"""The first-run window with the real mivel binary on a private desktop (see
tests/e2e/panel_e2e.py): with a fresh config and data folder the first launch shows the
first-run window instead of the panel; typing a name and clicking through to "Start using
Mivel" stores the answers and opens the panel; the second launch shows the panel and no
first-run window.

Usage: onboarding_e2e.py MIVEL_BINARY"""
import json
import os
import signal
import sys
import time
import unittest

import pyatspi
from gi.repository import Atspi

from panel_e2e import Desktop, extents, nodes, wait_for

MIVEL = None
SETTINGS = "config/Mivan/com.daliq.mivan.assistant.json"
TITLE = "Welcome to Mivel"


def frames():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Mivel":
            # No event loop here: read the tree afresh every time.
            app.set_cache_mask(Atspi.Cache.NONE)
            app.clear_cache()
            for child in app:
                if child is not None and child.getRoleName() == "frame":
                    yield child


def on_screen(node):
    box = extents(node)
    return box is not None and box[2] > 0 and box[3] > 0 and box[0] > -10000


def find(role, name=None, within=None, contains=None):
    """The first node on screen of the role (any role for None) and name."""
    for frame in ([within] if within is not None else frames()):
        for node in nodes(frame):
            if (role is not None and node.getRoleName() != role) or not on_screen(node):
                continue
            if name is not None and node.name != name:
                continue
            if contains is not None and contains not in (node.name or ""):
                continue
            return node
    return None


def first_run():
    for frame in frames():
        if frame.name == TITLE and any(on_screen(n) for n in nodes(frame) if n.getRoleName() == "push button"):
            return frame
    return None


def panel_shown():
    return find("text", name="Request") is not None


class OnboardingEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.app = None

    @classmethod
    def tearDownClass(cls):
        cls.stop()
        cls.desktop.close()

    @classmethod
    def stop(cls):
        if cls.app is not None and cls.app.poll() is None:
            os.killpg(cls.app.pid, signal.SIGTERM)
            cls.app.wait(30)
        cls.app = None

    def start(self, log):
        OnboardingEndToEnd.app = self.desktop.start(
            [MIVEL], extra={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"},
            log=os.path.join(self.desktop.root, log))

    def settled(self, what, finder, timeout=10):
        """The node once its place on screen has stayed the same for half a second: pages slide in,
        and a click on a control still moving lands beside it on a loaded machine."""
        node = wait_for(what, finder, timeout)
        last = None
        for _ in range(40):
            box = extents(node) if node else None
            if box and box == last:
                return node
            last = box
            time.sleep(0.5)
            node = finder()
        raise AssertionError(what + " never settled")

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def stored(self):
        path = os.path.join(self.desktop.home, SETTINGS)
        if not os.path.exists(path):
            return {}
        with open(path) as f:
            return json.load(f)

    def test_1_first_launch_shows_the_first_run_window_and_finishing_opens_the_panel(self):
        self.start("mivel-1.log")
        window = wait_for("the first-run window", first_run, 40)
        self.assertFalse(panel_shown(), "the panel opened beside the first-run window")
        # The name: typed into the field, then Return presses "Let's begin".
        field = wait_for("the name field", lambda: find("text", name="What should I call you?", within=window), 10)
        self.click(field)
        self.desktop.xdotool("key", "ctrl+a")
        self.desktop.xdotool("type", "--delay", "20", "Casey")
        self.desktop.xdotool("key", "Return")
        wait_for("the job page", lambda: find("heading", name="What do you do, Casey?"), 10)
        # A job, then Continue through the steps to the last one.
        self.click(self.settled("a job tile", lambda: find(None, name="Hands-on work")))
        connected = False
        for _ in range(10):
            last = find("push button", name="Start using Mivel")
            if last is not None:
                break
            if not connected and find("heading", name="Connect your world") is not None:
                self.connect_mail_and_calendar()
                connected = True
            self.click(self.settled("Continue", lambda: find("push button", name="Continue")))
            time.sleep(0.8)
        self.assertTrue(connected, "the connect page never came")
        last = wait_for("Start using Mivel", lambda: find("push button", name="Start using Mivel"), 10)
        wait_for("the closing page", lambda: find("heading", name="Nice to meet you, Casey."), 10)
        # Neither mail nor a calendar is there on this desktop: nothing is promised of them.
        wait_for("the closing line without a morning brief",
                 lambda: find(None, contains="Connect your mail and calendar in Settings any time"), 10)
        self.assertIsNone(find(None, contains="Every morning"))
        self.click(last)
        wait_for("the panel", panel_shown, 20)
        wait_for("the first-run window to close", lambda: first_run() is None, 10)
        values = self.stored()
        profile = json.loads(values["coach.profile"])
        self.assertTrue(profile["onboarded"], profile)
        self.assertEqual(profile["name"], "Casey")
        self.assertEqual(profile["job"], "trades")
        self.assertEqual(values.get("pro.autonomy"), "ask")
        # The calendar row's yes is the answer the calendar tools read.
        self.assertIs(values.get("apps.calendarAccess"), True)
        self.assertIs(values.get("apps.remindersAccess"), True)

    def connect_mail_and_calendar(self):
        """The connect page as a new user meets it on a stock desktop: no mail store, no calendar
        folder. Both rows answer their Connect in words, and the calendar row takes the yes: with
        no calendar to read yet it reads Allowed, not Connected."""
        mail = self.settled("the mail row's Connect", lambda: find("push button", name="Connect Your mail"))
        self.assertIn("Every mail account on this computer", mail.description)
        self.click(mail)
        wait_for("the mail set-up link once the mail was looked at",
                 lambda: find("push button", contains="Gmail or Outlook not there?"), 20)
        looked = wait_for("what the look at the mail found", lambda: find(
            "push button", name="Connect Your mail") if "No mail accounts on this computer yet" in (
                getattr(find("push button", name="Connect Your mail"), "description", "") or "") else None, 10)
        self.assertIsNotNone(looked, "the mail row keeps its Connect, to look again")
        calendar = self.settled("the calendar row's Connect",
                                lambda: find("push button", name="Connect Calendar & Reminders"))
        self.click(calendar)
        done = wait_for("the calendar row allowed", lambda: find(None, name="Calendar & Reminders: allowed"), 10)
        self.assertIn("No calendar folder yet", done.description)
        self.assertIsNone(find(None, name="Calendar & Reminders: connected"))

    def test_2_the_second_launch_shows_the_panel_and_no_first_run_window(self):
        self.stop()
        self.start("mivel-2.log")
        wait_for("the panel", panel_shown, 40)
        time.sleep(3)
        self.assertIsNone(first_run(), "the first-run window came back after it was finished")


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
