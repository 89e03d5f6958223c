#!/usr/bin/python3
"""The phone's health and today pages against the real mivel binary on a private desktop (see
panel_e2e.py), with the reference phone (tests/phone/reference_phone.py) as the phone. As a new
user: WHOOP is connected in Settings › Health against the loopback WHOOP
(tests/wearables/fake_wearables.py), the phone is paired from Settings › Phone with the code the
pairing window shows, and then the phone (tests/phone/today_phone.py) sends a photo of a plate,
which the user's engine (the stand-in model) reads as a cappuccino and a croissant and the food log
keeps; sends yesterday's steps as its Apple Health, which moves the health page's
appleHealthThrough to that day; logs a glass of water and takes it back; logs a payment; and reads its health, money and
today pages. The recovery WHOOP gave, the logged meal's calories and protein and the month's
money all come back as the computer counts them. Nothing here depends on the time of day: the
computer and the phone run in a fixed-offset zone whose clock shows ten in the morning now, so
the whole run stays inside one morning, before the evening hour, whenever it runs.

Usage: phone_health_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

import newuser
from newuser import find
from panel_e2e import Desktop, read_text, wait_for
from whoop_standin import WhoopStandIn
from phone_e2e import CODE, REFERENCE_PHONE, WINDOW, shown

HERE = os.path.dirname(os.path.abspath(__file__))
TODAY_PHONE = os.path.join(HERE, "..", "phone", "today_phone.py")
MIVEL = None


def ten_in_the_morning():
    """A fixed-offset zone ("Etc/GMT-3" is UTC+3) in which the hour now is 10, and its offset."""
    hour = datetime.datetime.now(datetime.timezone.utc).hour
    offset = (10 - hour + 12) % 24 - 12  # -12 .. 11
    if offset == -12:
        offset = 12
    name = "Etc/GMT" if offset == 0 else "Etc/GMT%+d" % -offset
    return name, datetime.timezone(datetime.timedelta(hours=offset))


@unittest.skipUnless(shutil.which("gnome-keyring-daemon") and shutil.which("curl"),
                     "needs gnome-keyring-daemon and curl")
class PhoneHealthEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = d = Desktop()
        self.addCleanup(self.desktop.close)
        self.zone, self.tz = ten_in_the_morning()
        # WHOOP's 30 days up to 06:30 this morning on the user's clock.
        now = datetime.datetime.now(self.tz).replace(microsecond=0)
        wake = now.replace(hour=6, minute=30, second=0).astimezone(datetime.timezone.utc)
        self.whoop = WhoopStandIn(d, {"generate": {"days": 30, "end": wake.strftime("%Y-%m-%dT%H:%M:%SZ")}})
        app_env = self.whoop.app_env(TZ=self.zone)
        self.data = os.path.join(d.home, "data", "Mivan")
        self.link_log = os.path.join(self.data, "link.log")
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env=app_env)
        # A plate in a flat colour: no text on it, so it is no paper and is read as a meal.
        self.photo = os.path.join(d.root, "plate.jpg")
        subprocess.run(["convert", "-size", "900x700", "xc:#C8782A", self.photo], check=True, timeout=60)
        self.key_file = os.path.join(d.root, "phone-key")

    def local_day(self, epoch):
        return datetime.datetime.fromtimestamp(epoch, self.tz).date()

    def port(self):
        ports = re.findall(r"started as .* on port (\d+),", read_text(self.link_log) or "")
        return int(ports[-1]) if ports else None

    def connect_whoop(self):
        self.user.close_window(self.whoop.connect(self.user))

    def pair(self):
        user = self.user
        window = user.open_settings("iphone")
        user.click(user.settled(lambda: find("push button", name="Pair a phone…", window=window), "Pair a phone…"))
        wait_for("the pairing window", lambda: user.search("^" + WINDOW + "$"), 30)
        code = wait_for("the code", lambda: shown(CODE.pattern, WINDOW), 20)
        port = wait_for("the link listening", self.port, 30)
        paired = subprocess.run(["/usr/bin/python3", REFERENCE_PHONE, str(port), "pair-hangup", "--code", code,
                                 "--key-file", self.key_file, "--name", "Ana's phone"],
                                capture_output=True, text=True, timeout=90)
        self.assertEqual(paired.returncode, 0, paired.stderr)
        self.assertEqual(json.loads(paired.stdout).get("deviceKeyLength"), 32, paired.stdout)
        wait_for("Paired with …", lambda: shown(r"^Paired with Ana's phone\.$", WINDOW), 20)
        user.click(user.settled(lambda: find("push button", name="Done", window=WINDOW), "Done"))
        return port

    def test_the_phone_reads_whoops_recovery_logs_a_meal_from_a_photo_and_sees_todays_food_and_money(self):
        self.connect_whoop()
        port = self.pair()
        now = datetime.datetime.now(self.tz)
        yesterday = (now - datetime.timedelta(days=1)).replace(hour=0, minute=0, second=0, microsecond=0)
        run = subprocess.run(["/usr/bin/python3", TODAY_PHONE, str(port), "--key-file", self.key_file,
                              "--photo", self.photo, "--day", str(yesterday.timestamp())],
                             capture_output=True, text=True, timeout=240)
        self.assertEqual(run.returncode, 0, run.stderr)
        seen = json.loads(run.stdout)

        # The photo: the meal the engine read, the day's food line, and nothing went wrong.
        kinds = [next(iter(e)) for e in seen["photo"]]
        self.assertEqual(kinds, ["meal", "text", "finished"], seen["photo"])
        meal = seen["photo"][0]["meal"]["meal"]
        self.assertEqual(meal["title"], "Cappuccino and croissant")
        self.assertEqual(sorted(i["name"] for i in meal["items"]), ["Cappuccino", "Croissant"])
        self.assertTrue(seen["photo"][1]["text"]["chunk"].startswith("Today: "), seen["photo"][1])
        self.assertNotIn("error", seen["photo"][2]["finished"])
        logged = json.loads(read_text(os.path.join(self.data, "meals.json")) or "[]")
        self.assertEqual([m["title"] for m in logged], ["Cappuccino and croissant"], "the food log keeps it")
        self.assertTrue(re.search(r"meal logged from a photo: 2 foods", read_text(self.link_log) or ""))

        # The phone's batch is stored and its day is how far the phone's health has come.
        self.assertNotIn("error", seen["batch"][-1]["finished"], seen["batch"])
        health = seen["health"]["_0"]
        self.assertEqual(health.get("appleHealthThrough"), yesterday.timestamp(), health.get("appleHealthThrough"))
        # The water logged now is today's note; taken back, it is gone.
        notes = [(n["kind"], n["value"]) for n in health.get("notesToday", [])]
        self.assertIn(("water", 250), notes, health.get("notesToday"))
        self.assertNotIn("error", seen["unlog"][-1]["finished"])
        self.assertNotIn(("water", 250), [(n["kind"], n["value"]) for n in seen["healthAfter"]["_0"].get("notesToday", [])])
        # WHOOP's recovery of its newest cycle (40 %), on the health page and on today's.
        self.assertEqual(health.get("recovery"), 40, {k: health.get(k) for k in ("recovery", "readiness")})
        today = seen["today"]
        self.assertEqual(today.get("recovery"), 40)
        self.assertIn(today.get("readiness"), ("Ready to push", "A steady day", "Take it easy today"))

        # Today's food is the meal's, on the morning the meal was stamped with.
        self.assertEqual(self.local_day(meal["date"]), self.local_day(today["date"]))
        self.assertEqual(today.get("calories"), 330)
        self.assertEqual(today.get("protein"), 9)
        self.assertFalse(today["evening"], "ten in the morning is before the evening hour")
        self.assertGreater(today["calorieGoal"], 0)
        # The month's money as the money page counts it, the payment in today's.
        money = seen["money"]["_0"]
        self.assertNotIn("error", seen["payment"][-1]["finished"])
        self.assertAlmostEqual(today["spentMonth"], money["spent"], places=2)
        self.assertEqual(today["currency"], money["currency"])
        self.assertGreaterEqual(today["spentToday"], 18.4 - 1e-9)
        self.assertLessEqual(today["spentToday"], today["spentMonth"] + 1e-9)
        self.assertTrue(today.get("sections"), "the dashboard's cards")
        self.assertTrue(today.get("headline"))
        self.user.shot("phone-health-done.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
