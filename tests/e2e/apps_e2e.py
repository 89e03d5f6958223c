#!/usr/bin/python3
"""The apps area's tools in the real mivel binary, called as an outside AI app calls them
(`mivel --mcp`, sharing on) on a private desktop (see panel_e2e.py): calendar_events and
find_free_time read an event khal wrote into the calendar folder the settings name, reminders
lists a task todoman made, and read_file reads a document and refuses ~/.ssh.

Usage: apps_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import unittest

from panel_e2e import Desktop, wait_for

MIVEL = None
SETTINGS = "config/Mivan/com.daliq.mivan.assistant.json"


def request(id, method, params):
    return json.dumps({"jsonrpc": "2.0", "id": id, "method": method, "params": params})


class AppsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        home = cls.desktop.home
        cls.calendar = os.path.join(home, "data/calendars/personal")
        os.makedirs(cls.calendar)
        with open(os.path.join(cls.calendar, "displayname"), "w") as f:
            f.write("Personal\n")
        with open(os.path.join(home, SETTINGS), "w") as f:
            json.dump({"ext.enabled": True, "apps.calendarFolders": [os.path.join(home, "data/calendars")],
                       "apps.calendarAccess": True, "apps.remindersAccess": True}, f)
        cls.tomorrow = (datetime.date.today() + datetime.timedelta(days=1)).isoformat()
        khal_conf = os.path.join(home, "khal.conf")
        with open(khal_conf, "w") as f:
            f.write("[calendars]\n[[personal]]\npath = %s\n[locale]\nlocal_timezone = UTC\n"
                    "default_timezone = UTC\ntimeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\n"
                    "longdateformat = %%Y-%%m-%%d\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n" % cls.calendar)
        env = dict(cls.desktop.env, TZ="UTC")
        subprocess.run(["khal", "-c", khal_conf, "new", cls.tomorrow, "10:00", "11:00", "Design review"],
                       env=env, check=True, capture_output=True, timeout=60)
        todo_conf = os.path.join(home, "todoman.py")
        with open(todo_conf, "w") as f:
            f.write('path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\n'
                    'default_list = "personal"\n' % os.path.join(home, "data/calendars"))
        subprocess.run(["todoman", "--config", todo_conf, "new", "-l", "personal", "Water the plants"],
                       env=env, check=True, capture_output=True, timeout=60)
        os.makedirs(os.path.join(home, ".ssh"))
        with open(os.path.join(home, ".ssh/id_ed25519"), "w") as f:
            f.write("secret\n")
        with open(os.path.join(home, "notes.md"), "w") as f:
            f.write("# Plan\n\nShip the calendar tools.\n")
        cls.docx = os.path.join(home, "plan.docx")
        subprocess.run(["pandoc", os.path.join(home, "notes.md"), "-o", cls.docx], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def call_all(self, calls):
        lines = [request(1, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                                           "clientInfo": {"name": "e2e-client", "version": "1"}})]
        for i, (name, arguments) in enumerate(calls):
            lines.append(request(i + 2, "tools/call", {"name": name, "arguments": arguments}))
        done = subprocess.run([MIVEL, "--mcp"], input=("\n".join(lines) + "\n").encode(),
                              env=dict(self.desktop.env, TZ="UTC"), capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        replies = {}
        for line in done.stdout.decode().splitlines():
            if line.strip():
                message = json.loads(line)
                replies[message.get("id")] = message
        out = []
        for i in range(len(calls)):
            result = replies[i + 2]["result"]
            out.append((result.get("isError", False), result["content"][0]["text"]))
        return out

    def test_calendar_reminders_and_files(self):
        results = self.call_all([
            ("calendar_events", {"from": self.tomorrow, "to": self.tomorrow + "T23:59"}),
            ("find_free_time", {"duration_minutes": 60, "from": self.tomorrow, "days": 1,
                                "include_weekends": True}),
            ("reminders", {}),
            ("read_file", {"path": "~/plan.docx"}),
            ("read_file", {"path": "~/.ssh/id_ed25519"}),
        ])
        error, text = results[0]
        self.assertFalse(error, text)
        events = json.loads(text)["events"]
        self.assertEqual([(e["title"], e["start"], e["calendar"]) for e in events],
                         [("Design review", self.tomorrow + "T10:00:00Z", "Personal")])
        error, text = results[1]
        self.assertFalse(error, text)
        slots = json.loads(text)["slots"]
        self.assertEqual([(s["start"][11:16], s["end"][11:16]) for s in slots], [("09:00", "10:00"), ("11:00", "18:00")])
        error, text = results[2]
        self.assertFalse(error, text)
        self.assertEqual([r["title"] for r in json.loads(text)["reminders"]], ["Water the plants"])
        error, text = results[3]
        self.assertFalse(error, text)
        self.assertIn("Ship the calendar tools.", json.loads(text)["content"])
        error, text = results[4]
        self.assertTrue(error, text)
        self.assertIn("doesn't read ~/.ssh", text)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
