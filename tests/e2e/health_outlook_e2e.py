#!/usr/bin/python3
"""The health page's Today part in the real mivel binary, as a user meets it on a private desktop:
they connect WHOOP in Settings › Health (the loopback WHOOP of whoop_standin.py, its sign-in the
real one) and its sync brings three weeks of days (recovery, strain, resting heart rate, sleep)
and this morning's run; they tell the chat what they had for lunch and the stand-in engine logs it
with log_meal. Under Today the glow ring shows today's recovery, with the 30-day recovery and
strain chart, the sleep columns, the training card with the run, the food card with the lunch and
the week's highlight that the resting heart rate fell; under Training the run's row among the
recent sessions opens its detail with a click. Read through AT-SPI.

The app runs in a fixed-offset zone in which it is now early afternoon, so "today" holds for the
whole run whatever the hour is where it runs.

Usage: health_outlook_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import sys
import unittest

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, wait_for  # noqa: E402
from whoop_standin import WhoopStandIn  # noqa: E402

MIVEL = None
MEAL = {"title": "Chicken salad", "kind": "lunch", "at": "1 hour ago",
        "items": [{"name": "Chicken", "grams": 150, "calories": 640, "protein": 38, "carbs": 20, "fat": 30}]}


def afternoon_zone():
    """A fixed-offset zone ("Etc/GMT-3" is UTC+3) in which the hour now is 13 or 14, and its offset."""
    hour = datetime.datetime.now(datetime.timezone.utc).hour
    offset = (14 - hour + 12) % 24 - 12  # -12 .. 11
    if offset == -12:
        offset = 12
    name = "Etc/GMT" if offset == 0 else "Etc/GMT%+d" % -offset
    return name, datetime.timezone(datetime.timedelta(hours=offset))


def iso(t):
    return t.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")


def whoop_days(now, tz):
    """WHOOP's records, newest first as it sends them, of the 21 days up to today in `tz`: each night
    7.5 h asleep until 06:30, the recovery then (72 today), the day's strain (15.5 every fifth
    day, else 8), a resting heart rate four beats lower over the last seven days than the two
    weeks before, and a 45-minute run three hours ago."""
    today = now.astimezone(tz).replace(hour=0, minute=0, second=0, microsecond=0)
    hours = lambda h: int(h * 3600000)  # noqa: E731
    records = {"recovery": [], "sleep": [], "cycle": [], "workout": []}
    for back in range(21):
        wake = today - datetime.timedelta(days=back) + datetime.timedelta(hours=6, minutes=30)
        bed = wake - datetime.timedelta(hours=8)
        cycle = 1000 + 21 - back
        records["cycle"].append({"id": cycle, "start": iso(bed), "end": None if back == 0 else iso(bed + datetime.timedelta(days=1)),
                                 "score_state": "SCORED", "score": {"strain": 15.5 if back % 5 == 0 else 8.0}})
        records["sleep"].append({"id": "s-%d" % back, "cycle_id": cycle, "start": iso(bed), "end": iso(wake), "nap": False,
                                 "score_state": "SCORED",
                                 "score": {"stage_summary": {"total_in_bed_time_milli": hours(8),
                                                             "total_awake_time_milli": hours(0.5),
                                                             "total_light_sleep_time_milli": hours(3.5),
                                                             "total_slow_wave_sleep_time_milli": hours(2),
                                                             "total_rem_sleep_time_milli": hours(2)}}})
        records["recovery"].append({"cycle_id": cycle, "sleep_id": "s-%d" % back,
                                    "created_at": iso(wake + datetime.timedelta(minutes=20)), "score_state": "SCORED",
                                    "score": {"recovery_score": 72 if back == 0 else 40 + (back * 7) % 45,
                                              "resting_heart_rate": 50 if back < 7 else 54}})
    run = now - datetime.timedelta(hours=3)
    records["workout"].append({"id": "w-1", "start": iso(run), "end": iso(run + datetime.timedelta(minutes=45)),
                               "sport_name": "running", "score_state": "SCORED", "score": {"strain": 12.4}})
    return records


@newuser.needs("gnome-keyring-daemon", "curl")
class HealthOutlookEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        zone, tz = afternoon_zone()
        self.whoop = WhoopStandIn(d, {"whoop": whoop_days(datetime.datetime.now(datetime.timezone.utc), tz)})
        self.meals = os.path.join(d.home, "data", "Mivan", "meals.json")
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"),
                                            env=self.whoop.app_env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                                                   QT_QPA_PLATFORM="xcb", TZ=zone),
                                            consent=False)

    def logged_meals(self):
        try:
            with open(self.meals) as f:
                return json.load(f)
        except (OSError, ValueError):
            return []

    def test_todays_cards_show_the_wearables_days(self):
        user = self.user
        # WHOOP connected: the sync brings its days in.
        settings = self.whoop.connect(user)
        user.close_window(settings)
        # Lunch told in a chat; the engine logs it.
        user.show_panel()
        user.ask("call log_meal " + json.dumps(MEAL))
        meals = wait_for("the lunch in meals.json", lambda: self.logged_meals() or None, 30)
        self.assertEqual([(m["title"], m["kind"]) for m in meals], [("Chicken salad", "lunch")])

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

        # The Training part: the run among the recent sessions, and a click on its row opens what
        # it was (when it started, where it came from).
        user.open_link("mivel://dashboard?section=health&focus=training")
        run_row = lambda: find("push button", contains="unning, ", window="Health")  # noqa: E731
        try:
            wait_for("the run's row in the recent sessions", run_row, 30)
            user.scroll_into_view(run_row, "Health")
            user.click_until("the run's detail", run_row,
                             lambda: run_row() if run_row().getState().contains(pyatspi.STATE_CHECKED) else None)
        except AssertionError:
            user.shot("health-training-missing.png")
            raise
        self.assertTrue(run_row().name.endswith(", 45 min"), run_row().name)
        user.shot("health-training.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
