#!/usr/bin/python3
"""Blood tests added to the dashboard's health page in the real mivel binary, as a new user adds
them: "Add blood test" asks the desktop's file chooser (a stand-in portal on the session bus)
for PDFs and pictures; a text PDF made with enscript and ps2pdf is read on this computer (no AI,
no chat), its values land in health.json under its own path, and the page comes up on its blood
work. Then a photo of another report (the same text drawn by ImageMagick) is chosen the same
way: its recognised text reads as a report, so it is read as one and never as a meal (no
meals.json). Last, "For my doctor" asks the same chooser where to save the PDF: Cancel writes
nothing; a chosen path gets the summary, opened in the desktop's PDF viewer (a stand-in that
notes what it was handed). Read through AT-SPI, driven with xdotool; the stores read with jq.

Usage: health_drops_e2e.py MIVEL_BINARY"""
import json
import os
import subprocess
import sys
import unittest

import pyatspi

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import newuser  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, extents, wait_for  # noqa: E402
from health_page_e2e import report_text, text_pdf  # noqa: E402

MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}


def photo_of(text, png):
    """The report's text drawn black on white, as a phone photo of the page reads once cropped."""
    subprocess.run(["convert", "-size", "1700x1100", "xc:white", "-font", "DejaVu-Sans-Mono", "-pointsize", "26",
                    "-fill", "black", "-annotate", "+40+60", text, png], check=True, timeout=60)


@newuser.needs("enscript", "ps2pdf", "jq", "convert", "tesseract")
class HealthDropsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.data = os.path.join(d.home, "data", "Mivan")
        cls.pdf = os.path.join(d.home, "Documents", "blood test march.pdf")
        os.makedirs(os.path.dirname(cls.pdf))
        text_pdf(report_text("02/03/2026", "05/03/2026"), cls.pdf)
        cls.photo = os.path.join(d.home, "Pictures", "IMG_2041.png")
        os.makedirs(os.path.dirname(cls.photo))
        photo_of(report_text("09/12/2025", "11/12/2025"), cls.photo)
        cls.answer = os.path.join(d.root, "chooser-answer")
        cls.portal_log = os.path.join(d.root, "portal.jsonl")
        d.start(["/usr/bin/python3", os.path.join(HERE, "standin_portal.py"), cls.answer, cls.portal_log],
                log=os.path.join(d.root, "portal.log"))
        # The desktop's PDF viewer: a stand-in that writes down the file it was asked to open.
        cls.viewed = os.path.join(d.root, "viewed")
        viewer = os.path.join(d.root, "pdfseen.sh")
        with open(viewer, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % cls.viewed)
        os.chmod(viewer, 0o755)
        apps = os.path.join(d.home, "data", "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "pdfseen.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=PDF seen\nMimeType=application/pdf;\nExec=%s %%f\n" % viewer)
        with open(os.path.join(d.home, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\napplication/pdf=pdfseen.desktop\n")
        cls.log = os.path.join(d.root, "mivel.log")
        cls.app, cls.user = newuser.ready(d, MIVEL, log=cls.log, env=ENV, engine=False, consent=False)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def jq(self, name, program):
        path = os.path.join(self.data, name)
        if not os.path.exists(path):
            return ""
        return subprocess.run(["jq", "-c", program, path], capture_output=True, text=True, timeout=10).stdout.strip()

    def reports(self):
        text = self.jq("health.json", "[.markers[].report] | unique")
        return json.loads(text) if text else []

    def count(self, report):
        text = self.jq("health.json", "[.markers[] | select(.report == %s)] | length" % json.dumps(report))
        return int(text) if text else 0

    def add(self, path):
        with open(self.answer, "w") as f:
            f.write(path + "\n")
        button = wait_for("Add blood test", lambda: find("push button", name="Add blood test", window="Health"), 30)
        x, y, w, h = extents(button)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def on_blood_work(self):
        tab = find("page tab", name="Blood work", window="Health") or find("push button", name="Blood work", window="Health")
        if tab is None:
            return None
        if find("push button", contains="Vitamin D, 21", window="Health"):
            return tab
        # The rows far below the view are drawn as they come near it: scroll down as a user would.
        self.scroll(5, 5)
        return None

    def scroll(self, button, times):
        frame = find("frame", name="Health")
        if frame is not None:
            x, y, w, h = extents(frame)
            self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h * 2 // 3), "click", "--repeat", str(times),
                                 str(button))

    def test_1_a_pdf_chosen_lands_on_the_blood_work(self):
        self.user.open_link("mivel://health")
        wait_for("the health page", lambda: find("frame", name="Health"), 60)
        self.add(self.pdf)
        try:
            wait_for("the PDF's values in health.json", lambda: self.count(self.pdf) == 11 or None, 60)
            wait_for("the blood work on the page", self.on_blood_work, 30)
            self.scroll(4, 40)
        except AssertionError:
            self.user.shot("health-drops-pdf.png")
            with open(self.log, errors="replace") as f:
                print("".join(line for line in f if "qml" in line.lower() or "health" in line.lower())[-4000:])
            raise
        self.user.shot("health-drops-pdf.png")
        with open(self.portal_log) as f:
            asked = json.loads(f.readlines()[-1])
        self.assertEqual(asked["title"], "Add blood test")
        self.assertTrue(asked["multiple"])
        types = [p[1] for f in asked["filters"] for p in f[1] if p[0] == 1]
        self.assertIn("application/pdf", types)
        self.assertIn("image/jpeg", types)

    def test_2_a_photo_of_a_report_is_read_as_a_report(self):
        self.add(self.photo)
        # Its reading card over the page, named after the photo, while it is read.
        wait_for("the photo's reading card", lambda: find("grouping", name="IMG_2041.png", window="Health")
                 or find("panel", name="IMG_2041.png", window="Health"), 30)
        self.user.shot("health-drops-reading.png")
        try:
            wait_for("the photo's values in health.json", lambda: self.count(self.photo) >= 8 or None, 90)
        except AssertionError:
            self.user.shot("health-drops-photo.png")
            print(self.jq("health.json", "[.markers[] | {name, report}]"))
            raise
        # Never a meal: nothing was sent to a photo reader or logged.
        self.assertEqual(self.jq("meals.json", "[.meals[]?] | length") or "0", "0")
        self.assertEqual(sorted(self.reports()), sorted([self.pdf, self.photo]))

    def ask_for_the_summary(self):
        asked = len(open(self.portal_log).readlines())
        self.user.click_until("the chooser asked", lambda: find("push button", name="For my doctor", window="Health"),
                              lambda: len(open(self.portal_log).readlines()) > asked or None)
        return json.loads(open(self.portal_log).readlines()[-1])

    def pdfs(self):
        return sorted(os.path.join(top, name) for top, _, names in os.walk(self.desktop.home) for name in names
                      if name.lower().endswith(".pdf") and "/data/" not in top + "/")

    def test_3_for_my_doctor_cancelled_writes_nothing(self):
        before = self.pdfs()
        with open(self.answer, "w"):
            pass  # the user closes the chooser
        asked = self.ask_for_the_summary()
        self.assertEqual(asked["method"], "SaveFile")
        self.assertTrue(asked["current_name"].startswith("Health summary for my doctor \u2013 "), asked)
        self.assertTrue(asked["current_name"].endswith(".pdf"), asked)
        self.assertEqual(asked["current_folder"], os.path.join(self.desktop.home, "Documents"))
        types = [p[1] for f in asked["filters"] for p in f[1] if p[0] == 1]
        self.assertEqual(types, ["application/pdf"])
        # The button is back once the chooser has answered; nothing was written meanwhile.
        wait_for("For my doctor again", lambda: (b := find("push button", name="For my doctor", window="Health"))
                 and b.getState().contains(pyatspi.STATE_ENABLED) or None, 30)
        self.assertEqual(self.pdfs(), before)
        self.assertFalse(os.path.exists(self.viewed))

    def test_4_for_my_doctor_saves_where_chosen_and_opens_it(self):
        chosen = os.path.join(self.desktop.home, "papers", "for the doctor.pdf")
        os.makedirs(os.path.dirname(chosen))
        with open(self.answer, "w") as f:
            f.write(chosen + "\n")
        self.ask_for_the_summary()
        try:
            wait_for("the summary in the chosen file", lambda: os.path.exists(chosen) and os.path.getsize(chosen) > 1000
                     or None, 60)
            wait_for("the viewer handed the summary", lambda: os.path.exists(self.viewed) or None, 30)
        except AssertionError:
            self.user.shot("health-doctor-summary.png")
            raise
        with open(chosen, "rb") as f:
            self.assertEqual(f.read(5), b"%PDF-")
        text = subprocess.run(["pdftotext", chosen, "-"], capture_output=True, text=True, timeout=30).stdout
        self.assertIn("Health summary", text)
        self.assertIn("Vitamin D", text)
        with open(self.viewed) as f:
            self.assertEqual(f.read().split(), chosen.split())
        self.user.shot("health-doctor-summary.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
