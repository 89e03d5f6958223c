#!/usr/bin/python3
"""The morning window in the real mivel binary, as a new user meets it on a private desktop: a
calendar folder holding today's events (written with python3-icalendar; khal reads them) and a
todoman to-do, allowed in Settings › General; the mivel://today link, given to `mivel` as a link
click does, opens the window "Your day" with the day's events on the timeline and the to-do in its
list; Esc closes it and the app keeps running: the same link opens it again.

The app runs in a fixed-offset zone where it is now mid-morning on its own clock, and every event
is placed on that clock's day, so the run sees the same day whatever hour it starts at.

Usage: morning_e2e.py MIVEL_BINARY"""
import datetime
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from panel_e2e import Desktop, Panel, extents, nodes, wait_for  # noqa: E402
from today_e2e import morning_zone, write_event  # noqa: E402

MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
TITLE = "Your day"
TODO = "Send the insurance form"
EVENTS = (("Early swim", -2, 45), ("Design review", 2, 30), ("Dentist appointment", 5, 60))


def morning_window():
    """The morning window while it is on the screen, else none."""
    for top in newuser.windows():
        if top.name == TITLE and newuser.on_screen(top):
            return top
    return None


def names(window):
    return [node.name for node in nodes(window) if node.name and newuser.on_screen(node)]


class MorningEndToEnd(unittest.TestCase):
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
        # The hour on the app's clock, and the events around it on that day.
        base = datetime.datetime.now(cls.tz).replace(minute=0, second=0, microsecond=0)
        cls.starts = {}
        for title, hours, minutes in EVENTS:
            start = base + datetime.timedelta(hours=hours)
            assert start.date() == base.date(), "the events fall on the app's day"
            write_event(calendar, title, start, minutes)
            cls.starts[title] = start
        khal_conf = os.path.join(home, "khal.conf")
        with open(khal_conf, "w") as f:
            f.write("[calendars]\n[[personal]]\npath = %s\n[locale]\nlocal_timezone = %s\n"
                    "default_timezone = %s\ntimeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\n"
                    "longdateformat = %%Y-%%m-%%d\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n[default]\ndefault_calendar = personal\n"
                    % (calendar, cls.zone, cls.zone))
        cls.listed = subprocess.run(["khal", "-c", khal_conf, "list", "today", "1d"], env=cls.env, check=True,
                                    capture_output=True, text=True, timeout=60).stdout
        todo_conf = os.path.join(home, "todoman.py")
        with open(todo_conf, "w") as f:
            f.write('path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\n'
                    'default_list = "personal"\ndefault_due = 0\n' % cls.calendars)
        subprocess.run(["todoman", "--config", todo_conf, "new", "-l", "personal", TODO], env=cls.env,
                       check=True, capture_output=True, timeout=60)
        cls.mivel, _ = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env={"TZ": cls.zone},
                                     consent=False, calendars=cls.calendars, reminders=True)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def open_by_link(self):
        self.desktop.start([MIVEL, "mivel://today"], extra=ENV)
        return wait_for("the morning window", morning_window, 30)

    def test_1_the_link_opens_the_day(self):
        for title, _, _ in EVENTS:
            self.assertIn(title, self.listed)  # khal reads the day as written
        window = self.open_by_link()
        for title, start in self.starts.items():
            row = wait_for(title + " on the timeline",
                           lambda: next((n for n in names(morning_window() or window) if title in n), None), 20)
            # The row gives the start on the app's clock.
            self.assertIn(start.strftime("%H:%M"), row)
        self.assertIn(TODO, names(window))
        box = extents(window)
        self.assertTrue(box[2] > 0 and box[3] > 0, box)

    def test_2_closing_leaves_the_app_running(self):
        window = morning_window() or self.open_by_link()
        x, y, w, h = extents(window)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + 12), "click", "1")
        self.desktop.xdotool("key", "Escape")
        wait_for("the window gone", lambda: morning_window() is None, 15)
        # The app is still there: its process runs and the link opens the window again.
        self.assertIsNone(self.mivel.poll())
        window = self.open_by_link()
        self.assertIn(TODO, names(window))
        self.assertIsNone(self.mivel.poll())


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
