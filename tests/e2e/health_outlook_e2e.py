#!/usr/bin/python3
"""The health page's Today part in the real mivel binary, as a user meets it on a private desktop:
three weeks of a wearable's days in health.json (recovery, strain, resting heart rate, sleep) and
this week's workouts show under Today as the glow ring with today's recovery, the 30-day recovery
and strain chart, the sleep columns, the training card with each session, the food card with
today's meal (meals.json) and the week's highlight that the resting heart rate fell. Read through
AT-SPI.

The app runs in a fixed-offset zone in which it is now early afternoon, so "today" holds for the
whole run whatever the hour is where it runs.

Usage: health_outlook_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, wait_for  # noqa: E402

MIVEL = None


def afternoon_zone():
    """A fixed-offset zone ("Etc/GMT-3" is UTC+3) in which the hour now is 13 or 14, and its offset."""
    hour = datetime.datetime.now(datetime.timezone.utc).hour
    offset = (14 - hour + 12) % 24 - 12  # -12 .. 11
    if offset == -12:
        offset = 12
    name = "Etc/GMT" if offset == 0 else "Etc/GMT%+d" % -offset
    return name, datetime.timezone(datetime.timedelta(hours=offset))


def metric(day, kind, value):
    return {"day": int(day.timestamp()), "kind": kind, "value": value, "source": "whoop"}


class HealthOutlookEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        zone, tz = afternoon_zone()
        data = os.path.join(d.home, "data", "Mivan")
        os.makedirs(data, exist_ok=True)
        now = datetime.datetime.now(tz)
        today = now.replace(hour=0, minute=0, second=0, microsecond=0)
        metrics = []
        for back in range(20, -1, -1):
            day = today - datetime.timedelta(days=back)
            metrics.append(metric(day, "recovery", 72 if back == 0 else 40 + (back * 7) % 45))
            metrics.append(metric(day, "strain", 15.5 if back % 5 == 0 else 8.0))
            # The last seven days four beats lower than the two weeks before.
            metrics.append(metric(day, "restingHR", 50 if back < 7 else 54))
            metrics.append(metric(day, "sleep", 7.5))
        run = now - datetime.timedelta(hours=3)
        workouts = [{"id": "whoop:1", "sport": "Running", "start": int(run.timestamp()),
                     "end": int((run + datetime.timedelta(minutes=45)).timestamp()), "source": "whoop",
                     "strain": 12.4}]
        with open(os.path.join(data, "health.json"), "w") as f:
            json.dump({"metrics": metrics, "workouts": workouts}, f)
        lunch = now - datetime.timedelta(hours=1)
        meal = {"id": str(uuid.uuid4()).upper(), "date": int(lunch.timestamp()), "kind": "lunch",
                "title": "Chicken salad", "note": "",
                "items": [{"name": "Chicken", "grams": 150, "calories": 640, "protein": 38, "carbs": 20, "fat": 30}]}
        with open(os.path.join(data, "meals.json"), "w") as f:
            json.dump([meal], f)
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"),
                                            env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                                                 "TZ": zone},
                                            engine=False, consent=False)

    def test_todays_cards_show_the_wearables_days(self):
        user = self.user
        user.open_link("mivel://dashboard?section=health&focus=recovery")
        wait_for("the dashboard on the health page", lambda: find("frame", name="Health"), 60)
        try:
            wait_for("today's recovery in the ring",
                     lambda: find("progress bar", name="Recovery 72 percent", window="Health"), 40)
            wait_for("the recovery and strain chart",
                     lambda: find("chart", contains="Recovery over 30 days", window="Health"), 20)
            wait_for("the week's highlight",
                     lambda: find("label", name="Your resting heart rate was 4 bpm lower than usual this week "
                                                "\u2014 a good sign.", window="Health"), 20)
            wait_for("the training card's session",
                     lambda: find("list item", contains="Running, ", window="Health"), 20)
            wait_for("the food card's meal",
                     lambda: find("list item", contains="Chicken salad, Lunch \u00b7 ", window="Health"), 20)
        except AssertionError:
            user.shot("health-outlook-missing.png")
            raise
        session = find("list item", contains="Running, ", window="Health")
        self.assertTrue(session.name.endswith("\u00b7 45 min, 12.4"), session.name)
        meal = find("list item", contains="Chicken salad, Lunch \u00b7 ", window="Health")
        self.assertTrue(meal.name.endswith(", 640"), meal.name)
        # Too few nights for nothing: twenty-one nights show the columns, not their placeholder.
        self.assertIsNone(find("label", name="Three nights and they show here", window="Health"))
        user.shot("health-outlook.png")
        # Scrolled down to it, the highlight's card lies wholly in the window.
        user.scroll_into_view(lambda: find("label", contains="Your resting heart rate was 4 bpm lower",
                                           window="Health"), "Health")
        user.shot("health-outlook-lower.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
