#!/usr/bin/python3
"""The movement coach in the real mivel binary, called from a chat on a private desktop (see
panel_e2e.py; the stand-in model calls a tool when told "call NAME {json}"): "should I train
today?" (suggest_activity) plans a session in a free time of today's calendar that keeps ten
minutes clear of a weekly meeting khal made; booking it (schedule_activity) asks first, then khal
lists the event with its alarm beside the meeting; the done card's Undo takes out the session and
leaves the meeting.
The run's zone is a fixed-offset one where it is about 08:00, so today always has free time.
What a tool answered is read from the model's next request.

Usage: coach_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import subprocess
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for


def morning_zone():
    """A zone where the wall clock shows about 08:00 now: its name and its offset in hours."""
    hour = datetime.datetime.now(datetime.timezone.utc).hour
    offset = 8 - hour
    if offset < -12:
        offset += 24
    if offset > 14:
        offset -= 24
    # POSIX-style names count the other way: Etc/GMT-5 is five hours ahead of UTC.
    return ("Etc/GMT%+d" % -offset) if offset else "UTC", offset


class CoachEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        home = d.home
        cls.calendars = os.path.join(home, "data/calendars")
        cls.calendar = os.path.join(cls.calendars, "personal")
        os.makedirs(cls.calendar)
        with open(os.path.join(cls.calendar, "displayname"), "w") as f:
            f.write("Personal\n")
        cls.zone, cls.offset = morning_zone()
        cls.local = datetime.timezone(datetime.timedelta(hours=cls.offset))
        cls.today = datetime.datetime.now(cls.local).date()
        cls.env = dict(d.env, TZ=cls.zone)
        cls.khal_conf = os.path.join(home, "khal.conf")
        with open(cls.khal_conf, "w") as f:
            f.write("[calendars]\n[[personal]]\npath = %s\n[locale]\nlocal_timezone = %s\n"
                    "default_timezone = %s\ntimeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\n"
                    "longdateformat = %%Y-%%m-%%d\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n[default]\ndefault_calendar = personal\n"
                    % (cls.calendar, cls.zone, cls.zone))
        # A weekly meeting since a week ago, 16:00 to 19:00: it takes every afternoon window.
        week_ago = (cls.today - datetime.timedelta(days=7)).isoformat()
        cls.khal_run("new", "-a", "personal", "-r", "weekly", week_ago, "16:00", "19:00", "Weekly sync")
        cls.mivel, _ = newuser.ready(d, panel_e2e.MIVEL, log=os.path.join(d.root, "mivel.log"),
                                     env={"TZ": cls.zone}, consent=False, calendars=cls.calendars, reminders=True)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    @classmethod
    def khal_run(cls, *arguments):
        return subprocess.run(["khal", "-c", cls.khal_conf, *arguments], env=cls.env, check=True,
                              capture_output=True, text=True, timeout=60).stdout

    def listed_today(self):
        return self.khal_run("list", "--format", "{start-time}-{end-time} {title}{alarm-symbol}",
                             self.today.isoformat(), "1d")

    def setUp(self):
        frame = wait_for("the panel", self.panel.frame, 10)
        self.assertTrue(frame)
        panel_e2e.PanelEndToEnd.focus_panel(self)

    def tool_results(self):
        """Every tool result the model was sent, in order."""
        found = []
        for request in panel_e2e.engine_requests(self.desktop.engine_log):
            for message in request["body"].get("messages", []):
                if message.get("role") == "tool":
                    content = message.get("content")
                    found.append(content if isinstance(content, str) else json.dumps(content))
        return found

    def call(self, name, arguments, approve=None):
        """Sends "call NAME {json}", clicks the button named `approve` when it shows, and
        answers the text of the tool's result."""
        before = len(set(self.tool_results()))
        self.desktop.xdotool("type", "--delay", "8", "call %s %s" % (name, json.dumps(arguments)))
        self.desktop.xdotool("key", "Return")
        if approve:
            button = wait_for("the confirmation", lambda: self.panel.find("push button", name=approve), 30)
            x, y, w, h = panel_e2e.extents(button)
            self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        try:
            wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        except AssertionError:
            self.desktop.screenshot(os.path.join(self.desktop.root, "no-answer.png"))
            raise
        results = wait_for("the tool's result", lambda: [r for r in dict.fromkeys(self.tool_results())][before:], 20)
        return results[-1]

    def test_a_plan_clear_of_the_meeting_is_booked_after_asking_and_undone_from_its_card(self):
        plan = json.loads(self.call("suggest_activity", {}))
        start = datetime.datetime.fromisoformat(plan["start"].replace("Z", "+00:00")).astimezone(self.local)
        end = start + datetime.timedelta(minutes=plan["minutes"])
        self.assertEqual(start.date(), self.today, plan)
        meeting = (datetime.datetime.combine(self.today, datetime.time(16), self.local),
                   datetime.datetime.combine(self.today, datetime.time(19), self.local))
        ten = datetime.timedelta(minutes=10)
        self.assertTrue(end <= meeting[0] - ten or start >= meeting[1] + ten, (plan, start, end))
        self.assertIsNone(plan["score"], plan)  # no sleep data in a new home
        self.assertEqual(plan["readiness"], "unknown", plan)

        booked = json.loads(self.call("schedule_activity", {"activity": plan["activity"],
                                                            "start": start.strftime("%Y-%m-%dT%H:%M"),
                                                            "minutes": plan["minutes"]}, approve="Add"))
        listed = self.listed_today()
        self.assertIn("16:00-19:00 Weekly sync", listed)
        session = "%s-%s %s \u00b7 Mivel \u23f0" % (start.strftime("%H:%M"), end.strftime("%H:%M"), booked["added"])
        self.assertIn(session, listed)

        wait_for("the Undo button", lambda: self.panel.find("push button", name="Undo"), 30)
        # Clicked again if the answer was still being laid out under the pointer.
        for attempt in range(3):
            x, y, w, h = panel_e2e.extents(self.panel.find("push button", name="Undo"))
            self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
            try:
                wait_for("the session gone", lambda: "Mivel" not in self.listed_today(), 10)
                break
            except AssertionError:
                if attempt == 2 or not self.panel.find("push button", name="Undo"):
                    raise
        self.assertIn("16:00-19:00 Weekly sync", self.listed_today())


if __name__ == "__main__":
    panel_e2e.MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
