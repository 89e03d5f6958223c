#!/usr/bin/python3
"""Documents on the life page of the real mivel binary, as a new user keeps a passport: a photo of
one running out in 100 days (drawn by ImageMagick in the OCR-B face of machine-readable zones) is
added through "Add document" and the desktop's file chooser (a stand-in portal), read on the
computer by Tesseract, and shown as a passport running out on its zone's date (its checked zone
keeps it without the AI). Then an insurance policy PDF is saved into
Downloads: the stand-in engine (the user said yes to reading with the AI) reads it as the user's
policy with the date it runs out, and it shows on the open Documents part with that date
("documents.json" checked with jq). Last, the passport's tile: "Open" hands the scan to the
desktop's application for pictures (found by xdg-open through the user's mimeapps.list), "Help me
renew" asks the side chat in a new conversation apart from the one the user had there, and "Stop
keeping" takes it off the list (the file stays) until "Undo" puts it back.

Usage: documents_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import time
import unittest
import zoneinfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, extents, mivel_frame, nodes, wait_for  # noqa: E402
from life_e2e import text_pdf  # noqa: E402
from standin_engine import text_of  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", "TZ": "Europe/Rome"}
FONT = "/usr/share/fonts/opentype/ocr-b/OCRB.otf"
# Within a passport's time to renew, so its tile offers "Help me renew".
EXPIRES = datetime.datetime.now(zoneinfo.ZoneInfo(ENV["TZ"])).date() + datetime.timedelta(days=100)


def check_digit(text):
    values = [int(c) if c.isdigit() else ord(c) - 55 if c.isalpha() else 0 for c in text]
    return str(sum(v * (7, 3, 1)[i % 3] for i, v in enumerate(values)) % 10)


def zone_line():
    number, born, expiry, personal = "YA1234567", "850101", EXPIRES.strftime("%y%m%d"), "<" * 14
    line = (number + check_digit(number) + "ITA" + born + check_digit(born) + "F" + expiry + check_digit(expiry)
            + personal + check_digit(personal))
    composite = line[0:10] + line[13:20] + line[21:43]
    return line + check_digit(composite)


ZONE = ["P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<", zone_line()]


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
        # The desktop's file chooser: a stand-in portal that answers with the files listed here.
        cls.answer = os.path.join(d.root, "chooser-answer")
        d.start(["/usr/bin/python3", os.path.join(HERE, "standin_portal.py"), cls.answer,
                 os.path.join(d.root, "portal.jsonl")], log=os.path.join(d.root, "portal.log"))
        # The user's keyring, unlocked as a login unlocks it: the documents' digest key goes there
        # without a keyring prompt over the page.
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
        # The desktop's application for pictures: a viewer that writes down what it was given.
        cls.opened = os.path.join(d.root, "viewer-opened")
        viewer = os.path.join(d.root, "viewer.sh")
        with open(viewer, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> %s\n' % cls.opened)
        os.chmod(viewer, 0o755)
        applications = os.path.join(d.home, "data", "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "e2e-viewer.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=%s %%f\nMimeType=image/png;\n" % viewer)
        os.makedirs(os.path.join(d.home, "config"), exist_ok=True)
        with open(os.path.join(d.home, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nimage/png=e2e-viewer.desktop\n")
        cls.mivel, _ = newuser.ready(d, MIVEL, log=os.environ.get("MIVEL_E2E_LOG") or os.path.join(d.root, "mivel.log"), env=ENV, consent=True,
                                     calendars=cls.calendars, reminders=True)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def test_1_a_passport_scan_added_is_kept_with_its_zones_date(self):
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
        self.click(wait_for("Add document", lambda: find("push button", name="Add document"), 20))
        try:
            card = wait_for("the passport's card", lambda: find("*", starts="Passport"), 90)
        finally:
            if os.environ.get("MIVEL_E2E_SHOTS"):
                self.desktop.screenshot(os.path.join(os.environ["MIVEL_E2E_SHOTS"], "documents-after.png"))
        self.desktop.screenshot(os.path.join(self.desktop.root, "documents.png"))
        self.assertTrue(card.name.startswith("Passport"), card.name)
        self.assertTrue((card.description or "").startswith("expires"), card.description)
        self.assertIsNone(find("push button", name="Add to Reminders"), "a document tile has no bell")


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

    def scroll_to(self, finder):
        """The control `finder` gives, once the life page is scrolled with the wheel until it is
        inside the page's window and has stood still for a second (the page scrolls itself to a
        part a moment after it is chosen). A read of the whole page over the bus takes a second
        or more, so the control found is then watched by its own box."""
        def still():
            node = finder()
            box = extents(node) if node is not None else None
            if box is None:
                return None
            for _ in range(4):
                time.sleep(0.25)
                if extents(node) != box:
                    return None
            return node
        for _ in range(40):
            frame = life_page()
            node = finder()
            if frame is not None and node is not None:
                fx, fy, fw, fh = extents(frame)
                x, y, w, h = extents(node)
                if y >= fy + 60 and y + h <= fy + fh - 4:
                    return wait_for("the control to stand still", still, 10)
                button = "5" if y + h > fy + fh - 4 else "4"
                self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", button)
            time.sleep(0.3)
        raise AssertionError("couldn't scroll to the control")

    def shown(self, words):
        """A node of the life page whose name or text holds `words` (the side chat's answers are
        labels with their text and no name)."""
        frame = life_page()
        for node in nodes(frame) if frame is not None else ():
            try:
                text = node.queryText().getText(0, -1)
            except NotImplementedError:
                text = ""
            if words in (node.name or "") + "\n" + text:
                return node
        return None

    def user_words(self):
        """The user's words of each request the stand-in engine was sent, in order."""
        return [[text_of(m) for m in r["body"].get("messages", []) if m.get("role") == "user"]
                for r in panel_e2e.engine_requests(self.desktop.engine_log)]

    def kept_titles(self):
        kept = os.path.join(self.desktop.home, "data", "Mivan", "documents.json")
        return json.loads(subprocess.run(["jq", "-c", "[.[].title]", kept], capture_output=True, text=True,
                                         timeout=10, check=True).stdout)

    def test_3_the_passport_tile_opens_its_scan_asks_for_help_and_stops_being_kept(self):
        self.desktop.start([MIVEL, "mivel://dashboard?section=life&focus=documents"], extra=ENV)
        wait_for("the life page", life_page, 30)
        self.click(wait_for("the Documents part", lambda: find("push button", name="Documents"), 20))
        title = wait_for("the passport's card", lambda: find("*", starts="Passport"), 30).name

        # Open: the scan goes to the desktop's application for pictures.
        self.click(self.scroll_to(lambda: find("push button", name="Open " + title)))
        wait_for("the viewer to be given the scan",
                 lambda: os.path.exists(self.opened) and open(self.opened).read().strip() or None, 30)
        with open(self.opened) as f:
            self.assertEqual(f.read().split("\n")[0], os.path.realpath(self.photo))

        # A conversation the user had in the side chat over the page...
        self.click(wait_for("the side chat's tab", lambda: find("push button", name="Ask about Life"), 20))
        self.click(wait_for("the side chat's field", lambda: find("text", starts="Ask about"), 20))
        self.desktop.xdotool("type", "--delay", "20", "How much went on groceries?")
        self.desktop.xdotool("key", "Return")
        wait_for("its answer", lambda: self.shown("Streamed hello: How much went on groceries"), 40)
        self.desktop.xdotool("key", "Escape")
        wait_for("the drawer to close", lambda: find("push button", name="Close (Esc)") is None, 10)
        # ...and "Help me renew" asks in a new one, with the passport's date.
        self.click(self.scroll_to(lambda: find("push button", name="Help me renew " + title)))

        def renewal():
            for words in self.user_words():
                if words and "Help me renew it" in words[-1]:
                    return words
            return None
        words = wait_for("the renewal request", renewal, 40)
        self.assertEqual(len(words), 1, words)
        self.assertTrue(words[0].startswith("My passport expires "), words[0])
        self.assertIn(str(EXPIRES.year), words[0])
        self.assertNotIn("groceries", " ".join(words))
        wait_for("the answer in the drawer", lambda: self.shown("Streamed hello: My passport"), 40)
        self.assertIsNone(self.shown("groceries"), "the earlier conversation is no longer shown")
        self.assertIsNotNone(find("push button", name="Close (Esc)"))
        self.desktop.xdotool("key", "Escape")
        wait_for("the drawer to close", lambda: find("push button", name="Close (Esc)") is None, 10)

        # Stop keeping, shown on the tile under the pointer: off the page and the list, the scan
        # stays; Undo puts it back.
        x, y, w, h = extents(self.scroll_to(lambda: find("push button", name="Open " + title)))
        self.desktop.xdotool("mousemove", str(x + w + 40), str(y + h // 2))
        self.click(self.scroll_to(lambda: find("push button", name="Stop keeping " + title)))
        undo = wait_for("the tile gone and the Documents part's undo bar offering it back",
                        lambda: self.undo_offer("Stopped keeping \u201c%s\u201d" % title), 7)
        self.assertNotIn(title, self.kept_titles())
        self.assertTrue(os.path.exists(self.photo))
        self.click(undo)
        wait_for("the tile back", lambda: find("*", name=title), 10)
        self.assertIn(title, self.kept_titles())

    def undo_offer(self, offer):
        """The "Undo" of the undo bar that says `offer`, once no passport tile is left on the page,
        the bar is inside the page's window and its button stands still; None before. The bar
        leaves eight seconds after the change and every read of the whole page over the bus takes
        seconds, so the page is read once a call and the button is then watched by its own box."""
        frame = life_page()
        if frame is None:
            return None
        bars = []
        for node in nodes(frame):
            role, label = node.getRoleName(), node.name or ""
            if label.startswith("Passport"):
                box = extents(node)
                if box and box[2] > 0 and box[3] > 0:
                    return None
            elif role == "panel" and label == "Undo bar":
                bars.append(node)
        for bar in bars:
            inside = list(nodes(bar))
            if not any((n.name or "") == offer for n in inside):
                continue
            button = next((n for n in inside if n.getRoleName() == "push button" and n.name == "Undo"), None)
            box = extents(button) if button is not None else None
            if not box or box[2] <= 0 or box[3] <= 0:
                return None
            fx, fy, fw, fh = extents(frame)
            if box[1] < fy + 60 or box[1] + box[3] > fy + fh - 4:
                self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click",
                                     "5" if box[1] + box[3] > fy + fh - 4 else "4")
                return None
            for _ in range(4):
                time.sleep(0.15)
                if extents(button) != box:
                    return None
            return button
        return None


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
