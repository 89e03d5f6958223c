#!/usr/bin/python3
"""The health page's food part in the real mivel binary, as a user meets it on a private desktop:
meals logged today and yesterday (meals.json, as the food tools write it) show under Food, reached
from the palette's link (mivel://dashboard?section=health&focus=food): today's meal is a tile
read out with its kind, energy and protein. The tile's context menu removes the meal (jq on
meals.json), and the page's Undo puts the same meal back. Read through AT-SPI, driven with
xdotool.

Usage: health_page_more_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import subprocess
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, extents, wait_for  # noqa: E402
from health_outlook_e2e import afternoon_zone  # noqa: E402

MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}


def food(name, grams, kcal, protein, carbs, fat):
    return {"name": name, "grams": grams, "calories": kcal, "protein": protein, "carbs": carbs, "fat": fat}


def meal(at, kind, title, items):
    return {"id": str(uuid.uuid4()).upper(), "date": int(at.timestamp()), "kind": kind, "title": title,
            "items": items, "note": ""}


@newuser.needs("jq")
class HealthPageFoodEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        self.data = os.path.join(d.home, "data", "Mivan")
        os.makedirs(self.data, exist_ok=True)
        # Early afternoon on the app's clock, whatever the hour where it runs: lunch is today.
        zone, tz = afternoon_zone()
        now = datetime.datetime.now(tz)
        noon = now.replace(hour=12, minute=30, second=0, microsecond=0)
        self.lunch = meal(noon, "lunch", "Chicken salad",
                          [food("Chicken breast", 150, 250, 32, 0, 6), food("Greens and dressing", 120, 390, 6, 20, 30)])
        yesterday = (now - datetime.timedelta(days=1)).replace(hour=19, minute=0, second=0, microsecond=0)
        self.dinner = meal(yesterday, "dinner", "Salmon and rice",
                           [food("Salmon", 180, 370, 40, 0, 22), food("Rice", 200, 260, 5, 56, 1)])
        with open(os.path.join(self.data, "meals.json"), "w") as f:
            json.dump([self.dinner, self.lunch], f)
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env=dict(ENV, TZ=zone),
                                            engine=False, consent=False)

    def ids(self):
        path = os.path.join(self.data, "meals.json")
        out = subprocess.run(["jq", "-c", "[.[].id]", path], capture_output=True, text=True, timeout=10).stdout.strip()
        return json.loads(out) if out else []

    def in_window(self, node):
        frame = find("frame", name="Health")
        if node is None or frame is None:
            return False
        fx, fy, fw, fh = extents(frame)
        x, y, w, h = extents(node)
        return w > 0 and h > 0 and y >= fy + 40 and y + h <= fy + fh

    def test_todays_meal_shows_its_tile_and_its_removal_is_undone(self):
        user = self.user
        user.open_link("mivel://dashboard?section=health&focus=food")
        wait_for("the dashboard on the health page", lambda: find("frame", name="Health"), 60)
        # Today's meal: its title, kind, energy (250 + 390 kcal) and protein (32 + 6 g).
        tile = lambda: find("push button", name="Chicken salad, Lunch \u00b7 640 kcal \u00b7 38 g protein", window="Health")
        try:
            wait_for("today's meal as a tile in view", lambda: self.in_window(tile()) or None, 40)
        except AssertionError:
            user.shot("health-food-no-tile.png")
            raise
        user.shot("health-food.png")
        # Yesterday's dinner makes no tile.
        self.assertIsNone(find("push button", contains="Salmon and rice", window="Health"))

        # The tile's context menu: Remove takes the meal out of meals.json, the other stays.
        node = user.settled(tile, "the meal tile")
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "3")
        remove = wait_for("the tile's menu", lambda: find("menu item", name="Remove"), 15)
        user.click(remove)
        wait_for("the meal gone from meals.json", lambda: self.ids() == [self.dinner["id"]] or None, 30)
        wait_for("the tile gone", lambda: tile() is None or None, 30)
        undo = lambda: find("push button", name="Undo", window="Health")
        wait_for("the removal said, with Undo", undo, 30)
        user.shot("health-food-removed.png")
        user.click_until("the meal back", undo, lambda: sorted(self.ids()) == sorted([self.dinner["id"], self.lunch["id"]]) or None, 30)
        wait_for("its tile back", tile, 30)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
