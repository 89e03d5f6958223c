#!/usr/bin/python3
"""Your day in the real mivel binary, as a new user meets it on a private desktop: a bill due
tomorrow in the bills the app keeps, a calendar folder allowed in Settings › General with the
reminders not yet allowed, and "Plan my day from everything Mivel knows" turned on in Settings ›
Suggestions. The mivel://today link opens the morning window; its "Pay Stadtwerke" pick offers
"Remind me"; pressed, the step puts its question "Let Mivel use your reminders?" in the row (it
must be asked every time it comes up), "Don't" stops it with "Couldn't: …" and nothing written;
pressed again and allowed, the reminder is in the task list (todoman lists it, due at 9:00 on the
bill's day), the pick is checked off, and "outcomes.json" holds it as done.

The app runs in a fixed-offset zone where it is now nine in the morning on its own clock.

Usage: yourday_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, nodes, wait_for  # noqa: E402
from today_e2e import morning_zone  # noqa: E402

MIVEL = None
TITLE = "Your day"
PICK = "Pay Stadtwerke"
ASKED = "Let Mivel use your reminders?"


def morning_window():
    for top in newuser.windows():
        if top.name == TITLE and newuser.on_screen(top):
            return top
    return None


def shown(role, name=None, contains=None):
    """The first node of the morning window on screen with that role (any, for None) and name, or
    whose name holds `contains`; none when there is none. (A node without children is false.)"""
    window = morning_window()
    if window is None:
        return None
    for node in nodes(window):
        try:
            if (role is not None and node.getRoleName() != role) or not newuser.on_screen(node):
                continue
            if name is not None and node.name != name:
                continue
            if contains is not None and contains not in (node.name or ""):
                continue
            return node
        except Exception:
            continue
    return None


class YourDayEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        home = d.home
        cls.zone, cls.tz = morning_zone()
        cls.calendars = os.path.join(home, "data/calendars")
        calendar = os.path.join(cls.calendars, "personal")
        os.makedirs(calendar)
        with open(os.path.join(calendar, "displayname"), "w") as f:
            f.write("Personal\n")
        cls.env = dict(d.env, TZ=cls.zone)
        cls.today = datetime.datetime.now(cls.tz).date()
        data = os.path.join(home, "data/Mivan")
        cls.outcomes = os.path.join(data, "outcomes.json")
        cls.todo_conf = os.path.join(home, "todoman.py")
        with open(cls.todo_conf, "w") as f:
            f.write('path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\n'
                    'default_list = "personal"\ndefault_due = 0\n' % cls.calendars)
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env={"TZ": cls.zone},
                                            consent=False, calendars=cls.calendars, reminders=False)
        u = cls.user
        # A bill due tomorrow, told in a chat: the engine keeps it with add_bill, which asks first.
        u.show_panel()
        u.focus_composer()
        u.desktop.xdotool("key", "ctrl+n")
        u.desktop.xdotool("type", "--delay", "8", "call add_bill " + json.dumps(
            {"payee": "Stadtwerke", "amount": 42.5, "currency": "EUR",
             "due": (cls.today + datetime.timedelta(days=1)).isoformat()}))
        u.desktop.xdotool("key", "Return")
        u.click(wait_for("the bill's Keep it", lambda: find("push button", name="Keep it"), 60))
        wait_for("the bill in bills.json", lambda: os.path.exists(os.path.join(data, "bills.json"))
                 and "Stadtwerke" in open(os.path.join(data, "bills.json")).read() or None, 30)
        # Settings › Suggestions: the picks live now, not after the learning period.
        window = u.open_settings("suggestions")
        u.set_switch(lambda: find("check box", name="Plan my day from everything Mivel knows", window=window), True,
                     ("engine.live", True))
        u.close_window(window)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def todos(self):
        return subprocess.run(["todoman", "--config", self.todo_conf, "--porcelain", "list", "--status", "ANY"],
                              env=self.env, check=True, capture_output=True, text=True, timeout=60).stdout

    def open_today(self):
        self.user.open_link("mivel://today")
        return wait_for("the morning window", morning_window, 30)

    def press(self, what, finder):
        self.user.click(self.user.settled(finder, what))

    def test_1_a_must_ask_step_asks_in_the_row_and_dont_stops_it(self):
        self.open_today()
        wait_for("the pick", lambda: shown(None, name=PICK) is not None or None, 30)
        remind = lambda: shown("push button", name="Remind me")  # noqa: E731
        self.user.click_until("the question", remind, lambda: shown(None, name=ASKED) is not None or None, 15)
        self.user.shot("yourday-question.png")
        self.press("Don't", lambda: shown("push button", name="Don't"))
        problem = wait_for("the problem", lambda: getattr(shown(None, contains="Couldn't: Add the reminder"), "name", None), 20)
        self.assertIn("(you didn't allow it)", problem)
        self.assertNotIn(PICK, self.todos())
        self.assertFalse(os.path.exists(self.outcomes) and json.load(open(self.outcomes))["entries"])

    def test_2_allowed_the_reminder_is_written_and_the_pick_done(self):
        if morning_window() is None:
            self.open_today()
        remind = lambda: shown("push button", name="Remind me")  # noqa: E731
        self.user.click_until("the question again", remind, lambda: shown(None, name=ASKED) is not None or None, 15)
        self.press("Allow", lambda: shown("push button", name="Allow"))
        wait_for("the reminder in todoman", lambda: PICK in self.todos() or None, 30)
        todos = json.loads(self.todos())
        mine = [t for t in todos if t.get("summary") == PICK]
        self.assertEqual(len(mine), 1, todos)
        due = datetime.datetime.fromtimestamp(mine[0]["due"], self.tz)
        self.assertEqual((due.date(), due.hour, due.minute), (self.today + datetime.timedelta(days=1), 9, 0))
        wait_for("the button gone with the pick done", lambda: remind() is None or None, 20)
        self.user.shot("yourday-done.png")
        entries = wait_for("the answer kept", lambda: os.path.exists(self.outcomes)
                           and json.load(open(self.outcomes))["entries"] or None, 15)
        self.assertEqual([(e["kind"], e["choice"]) for e in entries], [("bill", "done")])
        self.assertTrue(self.user.stored_is("apps.remindersAccess", True))


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
