#!/usr/bin/python3
"""The phone link's pairing window when codes are guessed, and questions from the phone, against
the real mivel binary on a private desktop (see panel_e2e.py) with the reference phone
(tests/phone/reference_phone.py, ask_phone.py) as the phone. As a new user: the pairing window
opened from Settings › Phone says why phones can't find the computer (this desktop has no
avahi-daemon); five wrong codes withdraw the code and turn the window to "The code was used or
has expired." with "New code", which gives a code that pairs. Then the phone asks "What did I
spend eating out this month?" and gets the stand-in engine's answer as text events of its own id,
then a "finished" without an error. A change the agent makes for the phone (create_event, with the
calendars allowed) is asked on the phone: left unanswered it is declined after two minutes and
khal lists nothing; answered yes from the same session it is written once, while a no from another
session of the phone changes nothing. A call of a tool this computer doesn't have tells the phone
so, as the panel does. The two-minute wait runs beside the other questions.

Usage: phone_ask_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import re
import subprocess
import sys
import time
import unittest

import newuser
from newuser import find
from panel_e2e import Desktop, engine_requests, read_text, wait_for
from phone_e2e import CODE, REFERENCE_PHONE, WINDOW, shown

HERE = os.path.dirname(os.path.abspath(__file__))
ASK_PHONE = os.path.join(HERE, "..", "phone", "ask_phone.py")
MIVEL = None
QUESTION = "What did I spend eating out this month?"
# The question ids of the phone's later questions; each new, since a request sent again is answered as before.
SILENT_ID = "1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081"
ANSWERED_ID = "2C3D4E5F-6071-4829-AB3C-4D5E6F708192"
UNKNOWN_ID = "3D4E5F60-7182-493A-BC4D-5E6F708192A3"
# The confirmation limit of a change asked on the phone.
CONFIRM_LIMIT = 120


class PhoneAskEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = d = Desktop()
        self.addCleanup(self.desktop.close)
        unlock = subprocess.Popen(["gnome-keyring-daemon", "--replace", "--unlock", "--components=secrets",
                                   "--foreground"], env=d.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        unlock.stdin.write(b"mivel-test")
        unlock.stdin.close()
        d.processes.append(unlock)
        wait_for("the keyring", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.secrets"], env=d.env,
            capture_output=True).returncode == 0 or None, 30)
        self.data = os.path.join(d.home, "data", "Mivan")
        self.link_log = os.path.join(self.data, "link.log")
        # A calendar folder khal reads, allowed to Mivel on the General tab.
        calendars = os.path.join(d.home, "data", "calendars")
        self.calendar = os.path.join(calendars, "personal")
        os.makedirs(self.calendar)
        with open(os.path.join(self.calendar, "displayname"), "w") as f:
            f.write("Personal\n")
        self.khal_conf = os.path.join(d.home, "khal.conf")
        with open(self.khal_conf, "w") as f:
            f.write("[calendars]\n[[personal]]\npath = %s\n[locale]\nlocal_timezone = UTC\ndefault_timezone = UTC\n"
                    "timeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\nlongdateformat = %%Y-%%m-%%d\n"
                    "datetimeformat = %%Y-%%m-%%d %%H:%%M\nlongdatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "[default]\ndefault_calendar = personal\n" % self.calendar)
        # Far enough ahead that no clock of the run reaches it.
        self.day = (datetime.date.today() + datetime.timedelta(days=3)).isoformat()
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env={"TZ": "UTC"},
                                            calendars=calendars)
        self.key_file = os.path.join(d.root, "phone-key")
        newuser.TAB_TITLES.setdefault("iphone", "Phone")

    def port(self):
        ports = re.findall(r"started as .* on port (\d+),", read_text(self.link_log) or "")
        return int(ports[-1]) if ports else None

    def phone(self, *argv, script=REFERENCE_PHONE, timeout=90):
        run = subprocess.run(["/usr/bin/python3", script, str(self.port()), *argv, "--key-file", self.key_file],
                             capture_output=True, text=True, timeout=timeout)
        self.assertEqual(run.returncode, 0, run.stderr)
        return json.loads(run.stdout)

    def khal(self, *arguments):
        return subprocess.run(["khal", "-c", self.khal_conf, *arguments], env=dict(self.desktop.env, TZ="UTC"),
                              check=True, capture_output=True, text=True, timeout=60).stdout

    def event_call(self, title, hour):
        return "call create_event " + json.dumps({"title": title, "start": "%sT%02d:00" % (self.day, hour),
                                                  "duration_minutes": 30})

    def tool_results(self):
        """Every tool result the stand-in engine was sent, in order, once each (each request carries
        the conversation so far)."""
        found = []
        for request in engine_requests(self.desktop.engine_log):
            for message in request["body"].get("messages", []):
                if message.get("role") == "tool":
                    content = message.get("content")
                    found.append(content if isinstance(content, str) else json.dumps(content))
        return list(dict.fromkeys(found))

    def test_guessed_codes_withdraw_the_code_and_the_phone_asks(self):
        user = self.user
        window = user.open_settings("iphone")
        user.click(user.settled(lambda: find("push button", name="Pair a phone…", window=window), "Pair a phone…"))
        wait_for("the pairing window", lambda: user.search("^" + WINDOW + "$"), 30)
        code = wait_for("the code", lambda: shown(CODE.pattern, WINDOW), 20)
        wait_for("the link listening", self.port, 30)
        # No avahi-daemon on this desktop's system bus: the window says so.
        self.assertTrue(wait_for("why phones can't find it", lambda: shown(r"^Phones can't find this computer", WINDOW), 20))

        # Five wrong codes: each hung up, the fifth withdraws the code.
        for n in range(5):
            wrong = self.phone("wrongcode", "--code", "zzzz-%d222" % (n + 2))
            self.assertTrue(wrong.get("closedEarly"), wrong)
        wait_for("the used-or-expired screen", lambda: shown(r"^The code was used or has expired\.$", WINDOW), 20)
        self.assertEqual(len(re.findall("wrong pairing code", read_text(self.link_log) or "")), 5)
        self.assertTrue(self.phone("pair-hangup", "--code", code).get("closedEarly"), "the withdrawn code pairs nothing")
        user.shot("phone-code-withdrawn.png")
        user.click(user.settled(lambda: find("push button", name="New code", window=WINDOW), "New code"))
        fresh = wait_for("a new code", lambda: shown(CODE.pattern, WINDOW), 20)
        self.assertNotEqual(fresh, code)
        paired = self.phone("pair-hangup", "--code", fresh.replace(" ", "-").lower(), "--name", "Ana's phone")
        self.assertEqual(paired.get("deviceKeyLength"), 32, paired)
        wait_for("Paired with …", lambda: shown(r"^Paired with Ana's phone$", WINDOW), 20)
        user.click(user.settled(lambda: find("push button", name="Done", window=WINDOW), "Done"))

        # A question streams the engine's answer.
        asked = self.phone("--text", QUESTION, script=ASK_PHONE, timeout=120)
        self.assertEqual(asked["text"], "Streamed hello: " + QUESTION)
        self.assertTrue(all(e["text"]["id"].upper() == "6A7B8C9D-0E1F-4A2B-8C3D-4E5F6A7B8C9D"
                            for e in asked["events"] if "text" in e), asked["events"])
        self.assertNotIn("error", asked["events"][-1]["finished"])

        # A change asked on the phone and left unanswered: its question waits while the others run.
        silent = subprocess.Popen(["/usr/bin/python3", ASK_PHONE, str(self.port()), "--key-file", self.key_file,
                                   "--text", self.event_call("Dentist", 9), "--id", SILENT_ID, "--silent",
                                   "--wait", str(CONFIRM_LIMIT + 60)], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        started = time.monotonic()
        self.addCleanup(lambda: silent.poll() is None and silent.kill())

        # Answered yes from the same session, after a no from another session of the phone: written once.
        answered = self.phone("--text", self.event_call("Design review", 14), "--id", ANSWERED_ID, "--answer", "yes",
                              "--elsewhere", "no", script=ASK_PHONE, timeout=120)
        confirms = [e["confirm"] for e in answered["events"] if "confirm" in e]
        self.assertEqual(len(confirms), 1, answered["events"])
        self.assertEqual(confirms[0]["id"].upper(), ANSWERED_ID)
        self.assertEqual(confirms[0]["title"], "Add \u201cDesign review\u201d to your calendar?", confirms[0])
        self.assertNotIn("error", answered["events"][-1]["finished"])
        self.assertIn("created", answered["text"], answered)
        self.assertEqual(self.khal("list", self.day, "1d").count("Design review"), 1, self.khal("list", self.day, "1d"))

        # A tool this computer doesn't have: the agent is told so, as in the panel, and the phone hears it.
        unknown = self.phone("--text", "call create_automations {}", "--id", UNKNOWN_ID, script=ASK_PHONE, timeout=60)
        self.assertIn("Unknown tool create_automations.", unknown["text"], unknown)
        self.assertEqual(unknown["confirmations"], [], unknown)
        self.assertNotIn("error", unknown["events"][-1]["finished"])

        out, err = silent.communicate(timeout=CONFIRM_LIMIT + 90)
        self.assertEqual(silent.returncode, 0, err)
        waited = time.monotonic() - started
        declined = json.loads(out)
        self.assertEqual(len(declined["confirmations"]), 1, declined["events"])
        self.assertEqual(declined["confirmations"][0]["confirm"]["id"].upper(), SILENT_ID)
        # Declined at the limit, not before and not long after: the answer goes on with the tool's
        # decline. The limit counts from the question on the phone; the phone's own start, its
        # session and the agent's turn before it take longer on a loaded machine.
        self.assertGreaterEqual(declined["confirmations"][0]["secondsToNext"], CONFIRM_LIMIT - 2, declined)
        self.assertLess(declined["confirmations"][0]["secondsToNext"], CONFIRM_LIMIT + 20, declined)
        self.assertLess(waited, CONFIRM_LIMIT + 60)
        self.assertNotIn("error", declined["events"][-1]["finished"])
        self.assertIn("The user declined", declined["text"], declined)
        self.assertNotIn("Dentist", self.khal("list", self.day, "1d"))
        self.assertTrue(any(r.startswith("The user declined: Add \u201cDentist\u201d") for r in self.tool_results()),
                        self.tool_results())

        user.shot("phone-asked.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
