#!/usr/bin/python3
"""The phone link's pairing window when codes are guessed, and questions from the phone, against
the real mivel binary on a private desktop (see panel_e2e.py) with the reference phone
(tests/phone/reference_phone.py, ask_phone.py) as the phone. As a new user: the pairing window
opened from Settings › Phone says why phones can't find the computer (this desktop has no
avahi-daemon); five wrong codes withdraw the code and turn the window to "The code was used or
has expired." with "New code", which gives a code that pairs. Then the phone asks "What did I
spend eating out this month?" and gets the stand-in engine's answer as text events of its own id,
then a "finished" without an error.

Usage: phone_ask_e2e.py MIVEL_BINARY"""
import json
import os
import re
import subprocess
import sys
import unittest

import newuser
from newuser import find
from panel_e2e import Desktop, read_text, wait_for
from phone_e2e import CODE, REFERENCE_PHONE, WINDOW, shown

HERE = os.path.dirname(os.path.abspath(__file__))
ASK_PHONE = os.path.join(HERE, "..", "phone", "ask_phone.py")
MIVEL = None
QUESTION = "What did I spend eating out this month?"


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
            capture_output=True).returncode == 0 or None, 10)
        self.data = os.path.join(d.home, "data", "Mivan")
        self.link_log = os.path.join(self.data, "link.log")
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"))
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
        wait_for("Paired with …", lambda: shown(r"^Paired with Ana's phone\.$", WINDOW), 20)
        user.click(user.settled(lambda: find("push button", name="Done", window=WINDOW), "Done"))

        # A question streams the engine's answer.
        asked = self.phone("--text", QUESTION, script=ASK_PHONE, timeout=120)
        self.assertEqual(asked["text"], "Streamed hello: " + QUESTION)
        self.assertTrue(all(e["text"]["id"].upper() == "6A7B8C9D-0E1F-4A2B-8C3D-4E5F6A7B8C9D"
                            for e in asked["events"] if "text" in e), asked["events"])
        self.assertNotIn("error", asked["events"][-1]["finished"])

        user.shot("phone-asked.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
