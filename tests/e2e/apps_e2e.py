#!/usr/bin/python3
"""The apps area's tools in the real mivel binary, called from a chat on a private desktop (see
panel_e2e.py; the stand-in model calls a tool when told "call NAME {json}"): create_event asks,
then writes an event that khal lists; calendar_events and find_free_time read it; a task todoman
made is completed after its confirmation and leaves todoman's list; read_file asks before it reads
~/.ssh, and a no sends nothing of it.
What a tool answered is read from the model's next request.

Usage: apps_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import subprocess
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for


class AppsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        home = d.home
        cls.calendars = os.path.join(home, "data/calendars")
        cls.calendar = os.path.join(cls.calendars, "personal")
        os.makedirs(cls.calendar)
        with open(os.path.join(cls.calendar, "displayname"), "w") as f:
            f.write("Personal\n")
        cls.env = dict(d.env, TZ="UTC")
        cls.khal_conf = os.path.join(home, "khal.conf")
        with open(cls.khal_conf, "w") as f:
            f.write("[calendars]\n[[personal]]\npath = %s\n[locale]\nlocal_timezone = UTC\n"
                    "default_timezone = UTC\ntimeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\n"
                    "longdateformat = %%Y-%%m-%%d\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n[default]\ndefault_calendar = personal\n"
                    % cls.calendar)
        cls.todo_conf = os.path.join(home, "todoman.py")
        with open(cls.todo_conf, "w") as f:
            f.write('path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\n'
                    'default_list = "personal"\n' % cls.calendars)
        cls.todoman("new", "-l", "personal", "Water the plants")
        os.makedirs(os.path.join(home, ".ssh"))
        with open(os.path.join(home, ".ssh/id_ed25519"), "w") as f:
            f.write("secret\n")
        # Far enough ahead that no clock of the run reaches it.
        cls.day = (datetime.date.today() + datetime.timedelta(days=3)).isoformat()
        # A new user's first start: the local model chosen, the mail question answered no, and on
        # the General tab the calendars and reminders allowed and the calendar folder added.
        cls.mivel, _ = newuser.ready(d, panel_e2e.MIVEL, log=os.path.join(d.root, "mivel.log"), env={"TZ": "UTC"},
                                     consent=False, calendars=cls.calendars, reminders=True)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    @classmethod
    def todoman(cls, *arguments):
        return subprocess.run(["todoman", "--config", cls.todo_conf, *arguments], env=cls.env, check=True,
                              capture_output=True, text=True, timeout=60).stdout

    def khal(self, *arguments):
        return subprocess.run(["khal", "-c", self.khal_conf, *arguments], env=self.env, check=True,
                              capture_output=True, text=True, timeout=60).stdout

    def setUp(self):
        frame = wait_for("the panel", self.panel.frame, 10)
        self.assertTrue(frame)
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")
        wait_for("an empty conversation", lambda: self.panel.find("push button", name="Copy the answer") is None, 10)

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
            # The user clicks the confirmation's button.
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

    def test_1_an_event_is_added_after_asking_and_khal_lists_it(self):
        result = self.call("create_event", {"title": "Design review", "start": self.day + "T10:00",
                                            "duration_minutes": 60}, approve="Add")
        self.assertEqual(json.loads(result)["created"], "Design review", result)
        self.assertIn("10:00-11:00 Design review", self.khal("list", self.day, "1d"))

    def test_2_events_and_free_time_read_it(self):
        result = self.call("calendar_events", {"from": self.day, "to": self.day + "T23:59"})
        events = json.loads(result)["events"]
        self.assertEqual([(e["title"], e["start"]) for e in events], [("Design review", self.day + "T10:00:00Z")])
        result = self.call("find_free_time", {"duration_minutes": 60, "from": self.day, "days": 1,
                                              "include_weekends": True})
        slots = [(s["start"][11:16], s["end"][11:16]) for s in json.loads(result)["slots"]]
        self.assertEqual(slots, [("09:00", "10:00"), ("11:00", "18:00")])

    def test_3_a_todoman_task_is_completed_after_asking(self):
        result = self.call("complete_reminder", {"title": "water the plants"}, approve="Mark Done")
        self.assertEqual(json.loads(result)["completed"], "Water the plants", result)
        self.assertNotIn("Water the plants", self.todoman("list"))

    def test_4_read_file_asks_before_the_ssh_folder_and_a_no_sends_nothing(self):
        result = self.call("read_file", {"path": "~/.ssh/id_ed25519"}, approve="Cancel")
        self.assertIn("The user declined: Read id_ed25519?", result)
        self.assertNotIn("secret", result)


if __name__ == "__main__":
    panel_e2e.MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
