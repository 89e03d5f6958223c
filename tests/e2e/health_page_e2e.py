#!/usr/bin/python3
"""The dashboard's health page in the real mivel binary, as a new user meets it on a private
desktop: a blood test report, a text PDF made with enscript and ps2pdf whose only date under
"Collected" stands in a table heading's column, is saved into Downloads while Mivel runs; Mivel
reads it on this computer (no AI), and health.json holds its values dated the day the sample was
taken, not the day the file came. A chat's lab link with a percent-encoded marker key
(mivel://dashboard?section=health&focus=vitamin%5Fd) opens the window cold on the blood work
with that marker's row in view, far down the page. Then the report is removed from the page's
reports: its trash takes them all at once (jq on health.json), the file stays, and the Undo in
view puts the same results back. Read through AT-SPI, driven with xdotool.

Usage: health_page_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
from newuser import find  # noqa: E402
from panel_e2e import Desktop, extents, wait_for  # noqa: E402

MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}


def report_text(collected, reported):
    """A UK lab's report: the dates under a table heading, eleven results over seven panels."""
    return "\n".join([
        "Northside Medical Laboratory, Leeds",
        "Patient: Jane Doe                    Date of birth: 14/02/1980",
        "Reported             Collected            Received",
        "%s           %s           %s" % (reported, collected, collected),
        "",
        "Test                         Result   Units      Reference",
        "GLUCOSE                      105      mg/dL      65-99",
        "CHOLESTEROL, TOTAL           182      mg/dL      <200",
        "LDL CHOLESTEROL              131      mg/dL      <100",
        "HDL CHOLESTEROL              48       mg/dL      >40",
        "TRIGLYCERIDES                150      mg/dL      <150",
        "ALT                          22       U/L        7-56",
        "CREATININE                   0.9      mg/dL      0.6-1.2",
        "TSH                          2.1      mIU/L      0.4-4.0",
        "WHITE BLOOD CELL COUNT       6.8      10^3/uL    4.0-11.0",
        "VITAMIN D                    21       ng/mL      30-100",
        "FERRITIN                     45       ng/mL      30-400",
        "",
    ])


def text_pdf(text, pdf):
    ps = pdf + ".ps"
    subprocess.run(["enscript", "-B", "-q", "-X", "latin1", "-f", "Courier9", "-p", ps], input=text.encode("latin-1"),
                   check=True, timeout=60)
    subprocess.run(["ps2pdf", ps, pdf], check=True, timeout=60)
    os.unlink(ps)


@newuser.needs("enscript", "ps2pdf", "jq")
class HealthPageEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        self.downloads = os.path.join(d.home, "Downloads")
        os.makedirs(self.downloads)
        self.data = os.path.join(d.home, "data", "Mivan")
        today = datetime.date.today()
        self.collected = today - datetime.timedelta(days=12)
        self.report = os.path.join(d.root, "blood-test.pdf")
        text_pdf(report_text(self.collected.strftime("%d/%m/%Y"),
                             (self.collected + datetime.timedelta(days=3)).strftime("%d/%m/%Y")), self.report)
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env=ENV,
                                            engine=False, consent=False)

    def jq(self, program):
        path = os.path.join(self.data, "health.json")
        if not os.path.exists(path):
            return ""
        return subprocess.run(["jq", "-c", program, path], capture_output=True, text=True, timeout=10).stdout.strip()

    def markers(self):
        text = self.jq("[.markers[] | {id, key, date}]")
        return json.loads(text) if text else []

    def dashboard(self):
        return find("frame", name="Health")

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def in_window(self, node):
        frame = self.dashboard()
        if node is None or frame is None:
            return False
        fx, fy, fw, fh = extents(frame)
        x, y, w, h = extents(node)
        return w > 0 and h > 0 and y >= fy + 40 and y + h <= fy + fh

    def test_a_saved_report_lands_its_link_opens_its_row_and_its_removal_is_undone(self):
        user = self.user
        # Saved the way a browser does: a partial name, then renamed into place.
        partial = os.path.join(self.downloads, "blood-test.pdf.part")
        shutil.copyfile(self.report, partial)
        os.rename(partial, os.path.join(self.downloads, "blood-test.pdf"))
        wait_for("the report's values in health.json", lambda: len(self.markers()) == 11 or None, 90)
        stored = self.markers()
        # Dated the day the sample was taken (the heading's column), in the user's zone.
        days = {datetime.datetime.fromtimestamp(m["date"]).date() for m in stored}
        self.assertEqual(days, {self.collected}, stored[:2])

        # A chat's lab link, its marker key percent-encoded: the window opens on the blood work
        # with the vitamin D row open and scrolled into view.
        user.open_link("mivel://dashboard?section=health&focus=vitamin%5Fd")
        frame = wait_for("the dashboard on the health page", self.dashboard, 60)
        # The row, not the blood work card's chip of the same marker: "<name>, <value> <unit>, <status>".
        row = lambda: find("push button", contains="Vitamin D, 21", window="Health")
        try:
            wait_for("the vitamin D row in view", lambda: self.in_window(row()) or None, 30)
        except AssertionError:
            user.shot("health-page-row-not-shown.png")
            with open(os.path.join(self.desktop.root, "mivel.log"), errors="replace") as f:
                print("".join(line for line in f if "qml" in line.lower() or "Health" in line)[-4000:])
            raise
        self.assertIsNotNone(frame)
        user.shot("health-page-vitamin-d.png")

        # The reports: the report's trash takes every value at once, the file stays.
        user.open_link("mivel://dashboard?section=health&focus=reports")
        remove = lambda: find("push button", name="Remove this report's values", window="Health")
        wait_for("the report's trash in view", lambda: self.in_window(remove()) or None, 30)
        self.assertEqual(len(self.markers()), 11)
        user.click_until("the values gone from health.json", remove, lambda: self.markers() == [] or None, 30)
        self.assertTrue(os.path.exists(os.path.join(self.downloads, "blood-test.pdf")))
        undo = lambda: find("push button", name="Undo", window="Health")
        # In sight where the trash was pressed.
        wait_for("the removal said, with Undo in view", lambda: self.in_window(undo()) or None, 30)
        user.shot("health-page-removed.png")
        user.click_until("the values back", undo, lambda: len(self.markers()) == 11 or None, 30)
        self.assertEqual(sorted(m["id"] for m in self.markers()), sorted(m["id"] for m in stored))


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
