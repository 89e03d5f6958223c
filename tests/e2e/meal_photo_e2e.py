#!/usr/bin/python3
"""A meal photo in a chat of the real mivel binary on a private desktop (see panel_e2e.py): a
picture attached in the panel with its attach dialog is read through the user's engine (the
stand-in model answers a reading of a cappuccino and a croissant when the picture came with the
question), the meal card shows with the photo's thumbnail, the meal is corrected to two
croissants with its photo kept, and the card's Remove takes the meal out of meals.json and its
photo out of the photo folder.

Usage: meal_photo_e2e.py MIVEL_BINARY"""
import json
import os
import re
import subprocess
import sys
import time
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, extents, nodes, read_text, wait_for

MIVEL = None
PHOTO_NAME = re.compile(r"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.jpg$")


class MealPhotoEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        # A plain magenta picture, 2000 px wide: its thumbnail is told from the kind's orange
        # placeholder on the screen, and the kept copy is made smaller.
        pictures = os.path.join(d.home, "Pictures")
        os.makedirs(pictures)
        cls.picture = os.path.join(pictures, "breakfast.jpg")
        subprocess.run(["convert", "-size", "2000x1500", "xc:#FF00FF", cls.picture], check=True, timeout=60)
        cls.data = os.path.join(d.home, "data/Mivan")
        cls.meals_file = os.path.join(cls.data, "meals.json")
        cls.photos = os.path.join(cls.data, "meal-photos")
        # A new user's first start, the local model chosen and the mail question answered no.
        cls.mivel, _ = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def click(self, node):
        panel_e2e.PanelEndToEnd.click(self, node)

    def send(self, text):
        panel_e2e.PanelEndToEnd.send(self, text)

    def meals(self):
        return json.loads(read_text(self.meals_file) or "[]")

    def kept_photos(self):
        return sorted(os.listdir(self.photos)) if os.path.isdir(self.photos) else []

    def named(self, name):
        """A node of the panel's window shown on the screen with this name."""
        _, visible = self.panel.shown()
        for node, _ in visible:
            if node.name == name:
                return node
        return None

    def magenta_share(self, box):
        """The share of the screen's pixels in `box` (x, y, w, h) that are the picture's magenta."""
        shot = os.path.join(self.desktop.root, "card.png")
        self.desktop.screenshot(shot)
        x, y, w, h = box
        out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-fuzz", "12%",
                              "-fill", "black", "+opaque", "#FF00FF", "-fill", "white", "-opaque", "#FF00FF",
                              "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                             capture_output=True, text=True, check=True, timeout=60)
        return float(out.stdout.strip() or 0)

    def test_1_an_attached_photo_is_read_and_logged_with_its_thumbnail(self):
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")
        attach = wait_for("the attach button", lambda: self.panel.find("push button", name="Attach files or folders"), 10)
        self.click(attach)
        # The attach dialog takes a typed path in its file name field.
        time.sleep(2)
        self.desktop.xdotool("type", "--delay", "8", self.picture)
        self.desktop.xdotool("key", "Return")
        wait_for("the picture's chip", lambda: self.named("breakfast.jpg"), 20)
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.send('call log_meal {"photo": true}')

        meals = wait_for("the meal in meals.json", lambda: self.meals() or None, 60)
        self.assertEqual(len(meals), 1)
        meal = meals[0]
        self.assertEqual(meal["title"], "Cappuccino and croissant")
        self.assertEqual(meal["kind"], "breakfast")
        self.assertEqual([(i["name"], i.get("ml"), i.get("grams")) for i in meal["items"]],
                         [("Cappuccino", 150, None), ("Croissant", None, 60)])
        # The copy is the meal's own name in the photo folder, a JPEG made smaller.
        self.assertEqual(meal.get("photo"), meal["id"].upper() + ".jpg")
        self.assertRegex(meal["photo"], PHOTO_NAME)
        self.assertEqual(self.kept_photos(), [meal["photo"]])
        kept = os.path.join(self.photos, meal["photo"])
        size = subprocess.run(["identify", "-format", "%m %w %h", kept], capture_output=True, text=True,
                              check=True, timeout=30).stdout.split()
        self.assertEqual(size[0], "JPEG")
        self.assertLessEqual(max(int(size[1]), int(size[2])), 1200)
        self.assertEqual(os.stat(kept).st_mode & 0o777, 0o600)
        self.assertTrue(os.path.exists(self.picture), "the attached picture stays where it was")

        # The reading went to the engine with the picture, and said the photo stays here only
        # because the stand-in is at this computer's own address.
        readings = [r["body"] for r in panel_e2e.engine_requests(self.desktop.engine_log)
                    if any("The photo is something I'm eating" in json.dumps(m.get("content"))
                           for m in r["body"].get("messages", []))]
        self.assertEqual(len(readings), 1)
        user = [m for m in readings[0]["messages"] if m.get("role") == "user"][-1]
        self.assertTrue(any(p.get("type") == "image_url" for p in user["content"]))
        system = [m for m in readings[0]["messages"] if m.get("role") == "system"]
        self.assertIn("Stays on this computer.", json.dumps(system))
        self.assertFalse(readings[0].get("tools"), "the reading runs without tools")

        # The card shows the meal with its thumbnail: the picture's magenta left of its title.
        title = wait_for("the meal card", lambda: self.named("Cappuccino and croissant"), 30)
        x, y, w, h = extents(title)
        share = wait_for("the thumbnail", lambda: (lambda s: s if s > 0.5 else None)(
            self.magenta_share((max(0, x - 72), max(0, y - 10), 58, 40))), 20, 0.5)
        self.assertGreater(share, 0.5)

    def test_2_the_meal_is_corrected_to_two_croissants_with_its_photo_kept(self):
        before = self.meals()[0]
        items = [{"name": "Cappuccino", "ml": 150, "calories": 80, "protein": 4, "carbs": 6, "fat": 4},
                 {"name": "Croissant", "grams": 120, "calories": 500, "protein": 10, "carbs": 52, "fat": 28}]
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.send('call update_meal {"id": "last", "title": "Cappuccino and two croissants", "items": %s}'
                  % json.dumps(items))
        wait_for("the correction in meals.json",
                 lambda: self.meals() and self.meals()[0]["title"] == "Cappuccino and two croissants" or None, 60)
        after = self.meals()
        self.assertEqual(len(after), 1)
        self.assertEqual(after[0]["id"], before["id"])
        self.assertEqual(after[0]["date"], before["date"], "the time is kept")
        self.assertEqual(after[0]["photo"], before["photo"], "the photo is kept")
        self.assertEqual([i.get("grams") for i in after[0]["items"]], [None, 120])
        self.assertEqual(self.kept_photos(), [before["photo"]])
        wait_for("the corrected card", lambda: self.named("Cappuccino and two croissants"), 30)

    def test_3_remove_takes_the_meal_and_its_photo_away(self):
        photo = self.meals()[0]["photo"]
        title = wait_for("the corrected card", lambda: self.named("Cappuccino and two croissants"), 30)
        ty = extents(title)[1]
        # The corrected card's own Remove: the first below its title.
        _, visible = self.panel.shown()
        removes = sorted((box[1], node) for node, box in visible
                         if node.getRoleName() == "push button" and node.name == "Remove" and box[1] > ty)
        self.assertTrue(removes, "no Remove on the card")
        self.click(removes[0][1])
        wait_for("the meal to go from meals.json", lambda: self.meals() == [] or None, 30)
        wait_for("the photo to go from the photo folder", lambda: photo not in self.kept_photos() or None, 30)
        self.assertEqual(self.kept_photos(), [])
        wait_for("the card's Removed", lambda: self.panel.find("push button", name="Removed"), 20)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
