#!/usr/bin/python3
"""Meeting preparation in the real mivel binary on a private desktop (see panel_e2e.py) with dunst,
a real notification server: a new user adds a calendar folder on the General tab, chooses on the
Suggestions tab that Mivel doesn't act on its own (so the built-in meeting routine is off), keeps
"Brief me before meetings" on and picks two minutes' lead; a meeting khal (a real peer) writes
into that folder then brings "“Design review” at …" once at its lead time, and a click on it
opens the panel with the request for the brief of that meeting, by its title and start. A
second meeting a minute later is not offered before its lead, though the check that offers the
first sees it, and its notice, from the next check, is the sign that check said nothing more of
the first.

Usage: meeting_e2e.py MIVEL_BINARY"""
import datetime
import os
import shutil
import subprocess
import sys
import time
import unittest

import newuser
import panel_e2e
from newuser import find
from panel_e2e import Desktop, wait_for

MIVEL = None
TITLE = "Design review"
NEXT = "Team sync"
REQUEST = ("Brief me for my meeting \u201c" + TITLE + "\u201d at %s. Use person for each attendee, mail_search, "
           "memory_search and "
           "calendar_events: what it's about, what we last discussed, open promises, and what I should prepare. "
           "Short.")


class MeetingEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("khal") or not shutil.which("dunst"):
            raise AssertionError("khal and dunst are needed (scripts/setup-deps.sh)")
        cls.desktop = Desktop()
        d = cls.desktop
        # dunst writes down every notice it is given, through a rule's script; one that repeats a
        # notice on the screen is a notice of its own, not a count on the first.
        cls.shown_log = os.path.join(d.root, "shown.txt")
        script = os.path.join(d.root, "shown.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s %%s\\n" "$(date +%%s.%%N)" "$2" >> "%s"\n' % cls.shown_log)
        os.chmod(script, 0o700)
        os.makedirs(os.path.join(d.home, "config/dunst"), exist_ok=True)
        with open(os.path.join(d.home, "config/dunst/dunstrc"), "w") as f:
            f.write("[global]\ntimeout = 0\nstack_duplicates = false\n[log]\nsummary = \"*\"\nscript = %s\n"
                    "[next]\nsummary = \"*%s*\"\nskip_display = true\n" % (script, NEXT))
        d.start(["dunst"], log=os.path.join(d.root, "dunst.log"))
        cls.calendar = os.path.join(d.home, "calendars", "work")
        os.makedirs(cls.calendar)
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=False,
                                            calendars=cls.calendar, reminders=False)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def khal(self, *arguments):
        d = self.desktop
        config = os.path.join(d.root, "khal.conf")
        with open(config, "w") as f:
            f.write("[calendars]\n[[work]]\npath = %s\n[locale]\ntimeformat = %%H:%%M\n"
                    "dateformat = %%Y-%%m-%%d\nlongdateformat = %%Y-%%m-%%d\n"
                    "datetimeformat = %%Y-%%m-%%d %%H:%%M\nlongdatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "[default]\ndefault_calendar = work\n" % self.calendar)
        subprocess.run(["khal", "-c", config, *arguments], check=True, timeout=60, capture_output=True,
                       env=dict(d.env, XDG_CACHE_HOME=os.path.join(d.root, "khal-cache")))

    def shown(self):
        """The titles of the notices dunst was given so far, in order."""
        return [title for _, title in self.shown_at()]

    def shown_at(self):
        """(when dunst was given it, its title) of each notice so far."""
        if not os.path.exists(self.shown_log):
            return []
        with open(self.shown_log) as f:
            lines = [line.rstrip("\n").split(" ", 1) for line in f if line.endswith("\n")]
        return [(datetime.datetime.fromtimestamp(float(stamp)), title) for stamp, title in lines]

    def when_shown(self, title):
        return next(at for at, shown in self.shown_at() if shown == title)

    def test_1_the_meeting_brief_comes_once_at_its_lead_and_opens_the_brief(self):
        user = self.user
        window = user.open_settings("suggestions")
        # Meeting briefs have one switch, "Brief me before meetings"; while Mivel doesn't act on its
        # own the built-in meeting routine is off and the notice brings the brief.
        level = lambda: user.scroll_into_view(  # noqa: E731
            lambda: find("combo box", name="When Mivel can help", window=window), window)
        user.choose(level, "Don't act on my own")
        wait_for("the level stored", lambda: user.stored_is("pro.autonomy", "off"), 15)
        user.set_switch(lambda: user.scroll_into_view(
            lambda: find("check box", name="Brief me before meetings", window=window), window), True)
        minutes = lambda: user.scroll_into_view(  # noqa: E731
            lambda: find("combo box", name="Minutes before", window=window), window)
        user.choose(minutes, "2")
        wait_for("the lead stored", lambda: user.stored_is("pro.prepMinutes", 2), 15)
        user.close_window(window)

        # Whatever the desktop showed so far goes, so the meeting's notice is the one clicked; the
        # panel is away, as it is when a notice comes.
        subprocess.run(["dunstctl", "close-all"], check=True, timeout=30, env=self.desktop.env)
        user.hide_panel()
        before = len(panel_e2e.engine_requests(self.desktop.engine_log))
        # Two meetings in a place, as khal writes them: the one to open, its lead ten seconds to
        # seventy seconds ahead, and the one after it, a minute later. The check that brings the
        # first finds the second in the calendar and not yet due, and the second's notice is the
        # next check's, in which the first has nothing more to say. dunst keeps the second's
        # notice off the screen (in its history, still written down), so the one clicked is the first.
        start = (datetime.datetime.now() + datetime.timedelta(minutes=3, seconds=9)).replace(second=0, microsecond=0)
        after = start + datetime.timedelta(minutes=1)
        for at, name, place in ((after, NEXT, "Room 5"), (start, TITLE, "Room 4")):
            self.khal("new", "-l", place, at.strftime("%Y-%m-%d"), at.strftime("%H:%M"),
                      (at + datetime.timedelta(minutes=30)).strftime("%H:%M"), name)
        title = "\u201c%s\u201d at %s" % (TITLE, start.strftime("%H:%M"))
        next_title = "\u201c%s\u201d at %s" % (NEXT, after.strftime("%H:%M"))
        lead = start - datetime.timedelta(minutes=2)
        next_lead = after - datetime.timedelta(minutes=2)

        wait_for("the meeting's notice", lambda: title in self.shown(), 200, 0.5)
        # Not before its lead, and at most one minute's check after it.
        came = self.when_shown(title)
        self.assertGreaterEqual(came, lead - datetime.timedelta(seconds=2))
        self.assertLess(came, lead + datetime.timedelta(seconds=75))

        subprocess.run(["dunstctl", "action", "0"], check=True, timeout=30, env=self.desktop.env)
        wait_for("the panel", lambda: user.search("^Mivel$") and find("text", name="Request"), 30)
        # The request names the meeting by its title, as the calendar has it, and the start its
        # notice showed (nobody invited: no " with ").
        wanted = REQUEST % start.strftime("%H:%M")

        def asked():
            for request in panel_e2e.engine_requests(self.desktop.engine_log)[before:]:
                for message in request["body"].get("messages", []):
                    content = message.get("content")
                    if isinstance(content, list):
                        content = "".join(p.get("text", "") for p in content if isinstance(p, dict))
                    if message.get("role") == "user" and isinstance(content, str) and content.startswith(wanted):
                        return True
            return None

        wait_for("the brief asked of the model", asked, 60)

        # The next meeting's notice: not before its lead either, though the check that brought
        # the first had it in the calendar, and at most a minute's check after it.
        wait_for("the next meeting's notice", lambda: next_title in self.shown(), 150, 0.5)
        next_came = self.when_shown(next_title)
        self.assertGreaterEqual(next_came, next_lead - datetime.timedelta(seconds=2))
        self.assertLess(next_came, next_lead + datetime.timedelta(seconds=75))
        if next_came - came < datetime.timedelta(seconds=30):
            # That check fell on the second lead and brought both: the one after it is waited for
            # by the clock.
            time.sleep(max(0.0, (came + datetime.timedelta(seconds=70) - datetime.datetime.now()).total_seconds()))
        else:
            # What a check posts reaches dunst together.
            time.sleep(2)
        # The checks after the first notice say nothing more of it.
        self.assertEqual(self.shown().count(title), 1)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
