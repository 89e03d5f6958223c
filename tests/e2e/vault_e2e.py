#!/usr/bin/python3
"""The receipts vault and the year-end pack in the real mivel binary, as a new user who let Mivel
read their mail meets them: a shop's mail with its receipt attached as a PDF (in a Maildir indexed
by notmuch) is read through the stand-in local engine once the user says yes to mail reading; the
receipt, which only the PDF names, is kept in the vault with a private copy of the PDF and shows as
a row of "Receipts & warranties" on the life page's Documents part; asked in the panel, vault_search
finds it by a word of its items; and the year-end pack's Export, answered by the desktop's folder
chooser (a stand-in portal), writes the pack where the section says: its summary.pdf read back with
pdftotext, its summary.csv and the receipt's copy. Driven through AT-SPI, xdotool and the keyboard,
like a user; what the app wrote is only read back.

Usage: vault_e2e.py MIVEL_BINARY"""
import csv
import datetime
import email.message
import email.utils
import io
import json
import mailbox
import os
import subprocess
import sys
import time
import unittest

import pyatspi

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from documents_e2e import find, life_page  # noqa: E402
from life_e2e import text_pdf  # noqa: E402
from panel_e2e import Desktop, engine_requests, extents, wait_for  # noqa: E402

MIVEL = None
MERCHANT = "Bottega Digitale"
ITEM = "ThinkPad laptop"


def write_receipt_mail(folder, received):
    """A shop's mail whose receipt is only in its attached PDF."""
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    box = mailbox.Maildir(folder, create=True)
    message = email.message.EmailMessage()
    message["From"] = "%s <orders@bottega-digitale.example>" % MERCHANT
    message["To"] = "me@example.org"
    message["Subject"] = "Your order 4471"
    message["Date"] = email.utils.format_datetime(received)
    message["Message-ID"] = email.utils.make_msgid(domain="bottega-digitale.example")
    message.set_content("Thank you for shopping with us.\nYour receipt is attached.\n")
    warranty = (received.date() + datetime.timedelta(days=730)).isoformat()
    pdf = text_pdf(["Bottega Digitale - Via Roma 12, Milano",
                    "Receipt from %s: %s, total EUR 1299.00" % (MERCHANT, ITEM),
                    "Warranty until %s" % warranty,
                    "Tags: work"])
    message.add_attachment(pdf, maintype="application", subtype="pdf", filename="receipt-4471.pdf")
    box.add(message)
    return pdf


class VaultEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = Desktop()
        mail = os.path.join(d.home, "Mail")
        # Arrived a minute ago: inside the tax year that holds today.
        cls.received = datetime.datetime.now(datetime.timezone.utc).astimezone() - datetime.timedelta(minutes=1)
        cls.pdf = write_receipt_mail(os.path.join(mail, "personal/INBOX"), cls.received)
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        cls.vault_file = os.path.join(d.home, "data/Mivan/vault.json")
        cls.vault_folder = os.path.join(d.home, "data/Mivan/vault")
        # The desktop's file chooser: a stand-in portal that answers with what is listed here.
        cls.answer = os.path.join(d.root, "chooser-answer")
        cls.portal_log = os.path.join(d.root, "portal.jsonl")
        d.start(["/usr/bin/python3", os.path.join(HERE, "standin_portal.py"), cls.answer, cls.portal_log],
                log=os.path.join(d.root, "portal.log"))
        # A new user's first start: the local engine chosen, yes to mail reading. A set-up that
        # fails still ends the desktop and what it started.
        try:
            cls.app, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)
        except BaseException:
            d.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.app.terminate()
        try:
            cls.app.wait(20)
        except subprocess.TimeoutExpired:
            cls.app.kill()
        cls.desktop.close()

    def shot(self, name):
        self.desktop.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", self.desktop.root), name))

    def kept(self):
        try:
            with open(self.vault_file) as f:
                found = json.load(f)
        except (OSError, ValueError):
            return []
        listed = found.get("list", []) if isinstance(found, dict) else []
        return [e for e in listed if isinstance(e, dict) and MERCHANT in e.get("merchant", "")]

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def scrolled_to(self, finder, what):
        """The life page scrolled with the wheel until the control lies inside its window."""
        for _ in range(60):
            frame = life_page()
            node = finder()
            if frame is not None and node is not None:
                fx, fy, fw, fh = extents(frame)
                x, y, w, h = extents(node)
                if y >= fy + 80 and y + h <= fy + fh - 10:
                    return self.user.settled(finder, what)
                button = "5" if y + h > fy + fh - 10 else "4"
            else:
                button = "5"
                if frame is None:
                    time.sleep(0.5)
                    continue
                fx, fy, fw, fh = extents(frame)
            self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", button)
            time.sleep(0.25)
        self.shot(what.replace(" ", "-") + ".png")
        raise AssertionError("couldn't scroll to " + what)

    def open_documents(self):
        self.user.open_link("mivel://dashboard?section=life")
        wait_for("the life page", life_page, 30)
        # The panel, which a link may bring forward, is put away over the window.
        self.user.hide_panel()
        self.click(wait_for("the Documents part", lambda: find("push button", name="Documents"), 20))

    def test_1_a_receipt_mail_lands_in_the_vault_and_shows_on_the_life_page(self):
        try:
            kept = wait_for("the receipt kept", lambda: self.kept() or None, 180)
        except AssertionError:
            self.shot("reading.png")
            raise
        self.assertEqual(len(kept), 1, kept)
        entry = kept[0]
        self.assertEqual(entry.get("kind"), "receipt")
        self.assertEqual(entry.get("amount"), 1299.0)
        self.assertEqual(entry.get("currency"), "EUR")
        self.assertEqual(entry.get("tags"), ["work"])
        self.assertEqual(entry.get("source"), "mail")
        # The private copy is the attached PDF, owner-only, inside the vault folder.
        copy = entry.get("file", "")
        self.assertEqual(os.path.dirname(copy), os.path.realpath(self.vault_folder))
        self.assertTrue(copy.endswith("receipt-4471.pdf"), copy)
        with open(copy, "rb") as f:
            self.assertEqual(f.read(), self.pdf)
        self.assertEqual(os.stat(copy).st_mode & 0o777, 0o600)

        self.open_documents()
        title = entry.get("title", "")
        self.assertTrue(title.startswith(MERCHANT), title)
        try:
            row = self.scrolled_to(lambda: find("list item", name=title), "the vault row")
        except AssertionError:
            raise AssertionError("shown: %s" % newuser.names_in_windows())
        self.assertEqual(row.name, title)
        self.shot("vault-section.png")

    def test_2_vault_search_in_the_panel_finds_it(self):
        wait_for("the receipt kept", lambda: self.kept() or None, 180)
        self.user.show_panel()
        self.user.ask('call vault_search {"query": "laptop"}')

        def card():
            names = newuser.names_in_windows()
            return names if "Receipts for \u201claptop\u201d" in names else None
        try:
            names = wait_for("the vault card", card, 30)
        except AssertionError:
            self.shot("vault-card.png")
            raise AssertionError("shown: %s" % newuser.names_in_windows())
        self.assertTrue(any(n.startswith(MERCHANT) for n in names), names)

        # The model was handed the receipt with its copy's path.
        def handed():
            for request in engine_requests(self.desktop.engine_log):
                for message in request.get("body", {}).get("messages", []):
                    if message.get("role") == "tool" and "found" in str(message.get("content")):
                        return json.loads(message["content"])
            return None
        found = wait_for("the tool's answer at the model", handed, 30)["found"]
        self.assertEqual(len(found), 1, found)
        self.assertEqual(found[0]["merchant"], self.kept()[0]["merchant"])
        self.assertEqual(found[0]["items"], [ITEM])
        self.assertEqual(found[0]["file"], self.kept()[0]["file"])
        self.user.hide_panel()

    def test_3_the_year_end_pack_exports_where_the_section_says(self):
        wait_for("the receipt kept", lambda: self.kept() or None, 180)
        destination = os.path.join(self.desktop.home, "Documents", "Taxes")
        os.makedirs(destination)
        with open(self.answer, "w") as f:
            f.write(destination + "\n")
        self.open_documents()
        export = lambda: find("push button", name="Export")  # noqa: E731
        self.scrolled_to(export, "the Export button")
        wait_for("Export enabled", lambda: export() and export().getState().contains(pyatspi.STATE_ENABLED)
                 or None, 30)
        try:
            self.user.click_until("the pack exported", export, lambda: find("*", starts="Exported to "), 60)
        except AssertionError:
            self.shot("yearpack-export.png")
            said = [n for n in newuser.names_in_windows() if "xport" in n]
            raise AssertionError("shown: %s; asked: %s" % (said, open(self.portal_log).read() if os.path.exists(
                self.portal_log) else "nothing"))
        said = find("*", starts="Exported to ").name
        self.shot("yearpack-exported.png")
        # The chooser was asked for a folder, with the section's own button.
        asked = [json.loads(line) for line in open(self.portal_log) if line.strip()]
        self.assertTrue(asked and asked[-1]["directory"], asked)
        self.assertEqual(asked[-1]["accept_label"], "Export here")
        folder = said[len("Exported to "):].rstrip(".")
        self.assertEqual(os.path.dirname(folder), destination)
        self.assertTrue(os.path.basename(folder).startswith("Year-end pack "), folder)
        text = subprocess.run(["pdftotext", os.path.join(folder, "summary.pdf"), "-"], capture_output=True, text=True,
                              check=True, timeout=60).stdout
        self.assertIn("Year-end pack", text)
        self.assertIn(MERCHANT, text)
        self.assertIn("Work", text)
        with open(os.path.join(folder, "summary.csv"), encoding="utf-8") as f:
            rows = list(csv.DictReader(io.StringIO(f.read())))
        self.assertEqual(len(rows), 1, rows)
        self.assertEqual(rows[0]["Merchant"], self.kept()[0]["merchant"])
        self.assertEqual(rows[0]["Kind"], "Work")
        self.assertEqual(rows[0]["Amount"], "1299.00")
        self.assertEqual(rows[0]["Receipt"], "yes")
        copy = os.path.join(folder, rows[0]["File"])
        with open(copy, "rb") as f:
            self.assertEqual(f.read(), self.pdf)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
