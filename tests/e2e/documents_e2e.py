#!/usr/bin/python3
"""Documents on the life page of the real mivel binary, as a new user keeps a passport: a photo of
one (drawn by ImageMagick in the OCR-B face of machine-readable zones) is added through "Add a
scan…" and the desktop's file chooser (a stand-in portal), read on the computer by Tesseract, and
shown as a passport running out on its zone's date; its bell puts the expiry in the user's task
list, which todoman lists at 09:00 on that day. Then an insurance policy PDF is saved into
Downloads: the stand-in engine (the user said yes to reading with the AI) reads it as the user's
policy with the date it runs out, and it shows on the open Documents part with that date
("documents.json" checked with jq).

Usage: documents_e2e.py MIVEL_BINARY"""
import datetime
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, extents, mivel_frame, nodes, wait_for  # noqa: E402
from life_e2e import text_pdf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", "TZ": "Europe/Rome"}
FONT = "/usr/share/fonts/opentype/ocr-b/OCRB.otf"
ZONE = ["P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<", "YA12345676ITA8501019F3001019<<<<<<<<<<<<<<0"]


def life_page():
    return mivel_frame(lambda frame: any(n.getRoleName() == "push button" and n.name == "Money" for n in nodes(frame)))


def find(role, name=None, starts=None, contains=None):
    """The first node of that role ("a|b": either) and name with a box on the life page."""
    frame = life_page()
    if frame is None:
        return None
    for node in nodes(frame):
        if role != "*" and node.getRoleName() not in role.split("|"):
            continue
        box = extents(node)
        if not box or box[2] <= 0 or box[3] <= 0:
            continue
        label = node.name or ""
        if name is not None and label != name:
            continue
        if starts is not None and not label.startswith(starts):
            continue
        if contains is not None and contains not in label:
            continue
        return node
    return None


class DocumentsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        cls.downloads = downloads = os.path.join(d.home, "Downloads")
        os.makedirs(downloads)
        cls.photo = os.path.join(downloads, "passaporto_scan.png")
        subprocess.run(["/usr/bin/convert", "-size", "1500x420", "xc:white", "-font", FONT, "-pointsize", "30",
                        "-fill", "black", "-annotate", "+30+70", "REPUBBLICA ITALIANA  PASSAPORTO",
                        "-pointsize", "28", "-annotate", "+30+250", ZONE[0], "-annotate", "+30+330", ZONE[1],
                        cls.photo], check=True, timeout=60)
        cls.calendars = os.path.join(d.home, "data/calendars")
        os.makedirs(os.path.join(cls.calendars, "tasks"))
        with open(os.path.join(cls.calendars, "tasks", "displayname"), "w") as f:
            f.write("Tasks\n")
        cls.todo_conf = os.path.join(d.home, "todoman.py")
        with open(cls.todo_conf, "w") as f:
            f.write('path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\n'
                    'default_list = "tasks"\n' % cls.calendars)
        # The desktop's file chooser: a stand-in portal that answers with the files listed here.
        cls.answer = os.path.join(d.root, "chooser-answer")
        d.start(["/usr/bin/python3", os.path.join(HERE, "standin_portal.py"), cls.answer,
                 os.path.join(d.root, "portal.jsonl")], log=os.path.join(d.root, "portal.log"))
        cls.mivel, _ = newuser.ready(d, MIVEL, log=os.environ.get("MIVEL_E2E_LOG") or os.path.join(d.root, "mivel.log"), env=ENV, consent=True,
                                     calendars=cls.calendars, reminders=True)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def todoman(self, *arguments):
        return subprocess.run(["todoman", "--config", self.todo_conf, *arguments], env=dict(self.desktop.env, **ENV),
                              check=True, capture_output=True, text=True, timeout=60).stdout

    def test_1_a_passport_scan_added_is_kept_and_reminded_of_in_the_task_list(self):
        self.desktop.start([MIVEL, "mivel://dashboard?section=life&focus=documents"], extra=ENV)
        wait_for("the life page", life_page, 30)
        part = wait_for("the Documents part", lambda: find("push button", name="Documents"), 20)
        self.click(part)
        with open(self.answer, "w") as f:
            f.write(self.photo + "\n")
        if os.environ.get("MIVEL_E2E_SHOTS"):
            import time
            time.sleep(3)
            self.desktop.screenshot(os.path.join(os.environ["MIVEL_E2E_SHOTS"], "documents-part.png"))
        self.click(wait_for("Add a scan", lambda: find("push button", name="Add a scan\u2026"), 20))
        try:
            card = wait_for("the passport's card", lambda: find("*", starts="Passport"), 90)
        finally:
            if os.environ.get("MIVEL_E2E_SHOTS"):
                self.desktop.screenshot(os.path.join(os.environ["MIVEL_E2E_SHOTS"], "documents-after.png"))
        self.desktop.screenshot(os.path.join(self.desktop.root, "documents.png"))
        self.assertTrue(card.name.startswith("Passport"), card.name)
        self.assertTrue((card.description or "").startswith("expires"), card.description)
        self.click(wait_for("the bell", lambda: find("push button", name="Add to Reminders"), 10))
        wait_for("the task", lambda: "Passport" in self.todoman("list") or None, 30)
        listed = self.todoman("list")
        self.assertIn("2030-01-01", listed)
        self.assertIn("09:00", listed)


    def test_2_an_insurance_policy_saved_into_downloads_shows_among_the_documents(self):
        self.desktop.start([MIVEL, "mivel://dashboard?section=life&focus=documents"], extra=ENV)
        wait_for("the life page", life_page, 30)
        self.click(wait_for("the Documents part", lambda: find("push button", name="Documents"), 20))
        self.assertIsNone(find("*", starts="Insurance"))

        runs_out = datetime.date.today() + datetime.timedelta(days=200)
        policy = os.path.join(self.desktop.root, "polizza-rc-auto.pdf")
        with open(policy, "wb") as f:
            f.write(text_pdf(["Insurance policy RC Auto 4411", "valid until %s" % runs_out.isoformat()]))
        # Saved the way a browser does: written under a partial name, then renamed into place.
        saved = os.path.join(self.downloads, "polizza-rc-auto.pdf")
        shutil.copyfile(policy, saved + ".part")
        os.rename(saved + ".part", saved)

        card = wait_for("the policy on the Documents part", lambda: find("*", starts="Insurance"), 120)
        self.assertTrue((card.description or "").startswith("expires"), card.description)
        kept = os.path.join(self.desktop.home, "data", "Mivan", "documents.json")
        policies = subprocess.run(["jq", "-c", '[.[] | select(.kind == "insurance") | {title, file}]', kept],
                                  capture_output=True, text=True, timeout=10).stdout.strip()
        self.assertEqual(policies, '[{"title":"Insurance","file":"%s"}]' % saved)
        day = subprocess.run(["jq", "-r", '.[] | select(.kind == "insurance") | .expires | localtime | strftime("%Y-%m-%d")',
                              kept], capture_output=True, text=True, timeout=10, env=dict(os.environ, TZ=ENV["TZ"]))
        self.assertEqual(day.stdout.strip(), runs_out.isoformat())


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
