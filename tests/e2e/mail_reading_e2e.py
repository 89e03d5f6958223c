#!/usr/bin/python3
"""Mail reading in the real mivel binary on a private desktop: a Maildir holding a bill and a
note from a friend, indexed by notmuch in the test's home, and the stand-in local engine as the
background engine. Until the user says yes in the consent window no mail is listed and no
reading request reaches the engine, also past the reader's first tick; after the yes, the pass
the window starts lists both mails, reads them through the engine and keeps the readings in
"understanding.sqlite" (read back with the sqlite3 program): the bill with its amount, currency,
due day and payee, and the money area's "bills.json" lists it. Driven through AT-SPI and the
mouse, like a user.

Usage: mail_reading_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, engine_requests, wait_for  # noqa: E402
from backup_e2e import find  # noqa: E402
from mail_e2e import MailApp, write_mail  # noqa: E402
import newuser  # noqa: E402

MIVEL = None
SETTINGS = "config/Mivan/com.daliq.mivan.assistant.json"
READING = "You read a person's email for their personal assistant."
CONSENT = "Let your AI read everything?"
# The app's minute check (the first a minute after launch) starts the reader's scheduled pass,
# then the subscription finder's look, whose start is stamped in the settings at once.
FIRST_TICK_STAMP = "subscriptions.lastLook"
# How long a pass that minute's check started has to show (its mail listed, a reading asked).
PASS_SHOWS_SECONDS = 10


class MailReadingEndToEnd(MailApp, unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        mail = os.path.join(d.home, "Mail")
        self.due = (datetime.date.today() + datetime.timedelta(days=20)).isoformat()
        write_mail(os.path.join(mail, "personal/INBOX"), "Northwind Power <billing@northwind.example>",
                   "Your electricity bill", 1,
                   body="Dear customer,\n\nYour bill for November is ready.\nInvoice NW-2041\n"
                   "Amount due: EUR 42.50 by %s\n\nNorthwind Power\n" % self.due)
        write_mail(os.path.join(mail, "personal/INBOX"), "Ann <ann@example.net>", "Lunch on Friday", 2,
                   body="Shall we meet at noon?\n")
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        self.settings_file = os.path.join(d.home, SETTINGS)
        self.store = os.path.join(d.home, "data/Mivan/understanding.sqlite")
        self.bills_file = os.path.join(d.home, "data/Mivan/bills.json")
        # A new user's first start: the first-run window skipped, the stand-in chosen as the local
        # engine in Settings › AI; the mail question not answered yet.
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"))
        self.env = self.user.env

    def reading_requests(self):
        """The prompts of the reading requests the engine got so far."""
        prompts = []
        for request in engine_requests(self.desktop.engine_log):
            for message in request.get("body", {}).get("messages", []):
                content = message.get("content")
                if isinstance(content, str) and content.startswith(READING):
                    prompts.append(content)
        return prompts

    def sql(self, query):
        if not os.path.exists(self.store):
            return []
        done = subprocess.run(["sqlite3", "-readonly", "-json", self.store, query], capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=30)
        if done.returncode != 0:
            # The app may hold a write lock for a moment.
            return None
        return json.loads(done.stdout or "[]")

    def findings(self):
        rows = self.sql("SELECT json_extract(mail.header, '$.subject') AS subject, value AS finding "
                        "FROM mail, json_each(mail.findings) WHERE mail.read_at IS NOT NULL")
        if rows is None:
            return None
        return [(row["subject"], json.loads(row["finding"])) for row in rows]

    def bills(self):
        try:
            with open(self.bills_file) as f:
                found = json.load(f)
        except (OSError, ValueError):
            return []
        # The found-item list: the sure bills under "list" (beside "maybes" and "dismissed").
        listed = found.get("list", []) if isinstance(found, dict) else []
        return listed if isinstance(listed, list) else []

    def shot(self, name):
        self.desktop.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", self.desktop.root), name))

    def test_a_bill_is_read_only_after_yes(self):
        d = self.desktop
        # Past the reader's first tick, with no answer given: nothing listed, nothing asked. The
        # tick is waited for by what it leaves (on a loaded machine it comes well after a minute).
        wait_for("the app's first minute check", lambda: FIRST_TICK_STAMP in self.stored() or None, 180)
        time.sleep(PASS_SHOWS_SECONDS)
        self.assertEqual(self.reading_requests(), [])
        self.assertFalse(self.sql("SELECT key FROM mail"), "mail was listed before the user said yes")
        self.assertNotIn("understanding.consent", self.stored())

        second = subprocess.Popen([MIVEL, "mivel://mail-consent"], env=dict(d.env, **self.env))
        self.assertEqual(second.wait(60), 0)
        try:
            wait_for("the consent window", lambda: find("push button", name="Let my AI read everything"), 30)
        except AssertionError:
            self.shot("consent.png")
            raise
        # Nothing is read while the question is on screen.
        self.assertEqual(self.reading_requests(), [])
        for attempt in range(3):
            self.click(self.settled(lambda: find("push button", name="Let my AI read everything")))
            try:
                wait_for("the answer stored", lambda: self.stored().get("understanding.consent") == "yes" or None, 10)
                break
            except AssertionError:
                if attempt == 2:
                    self.shot("agree.png")
                    raise
        wait_for("the consent window closed", lambda: not self.search("^" + CONSENT.replace("?", "\\?") + "$") or None,
                 10)

        # The window's pass lists the mail and reads it through the stand-in engine.
        def read_both():
            found = self.findings()
            if not found:
                return None
            subjects = {subject for subject, _ in found}
            return found if {"Your electricity bill", "Lunch on Friday"} <= subjects else None
        try:
            found = wait_for("both mails read", read_both, 120)
        except AssertionError:
            self.shot("reading.png")
            raise
        prompts = self.reading_requests()
        self.assertTrue(prompts)
        self.assertTrue(any("Your electricity bill" in prompt for prompt in prompts))
        bills = [finding for subject, finding in found if subject == "Your electricity bill"]
        self.assertEqual(len(bills), 1, found)
        bill = bills[0]
        self.assertEqual(bill.get("kind"), "bill")
        self.assertEqual(bill.get("amount"), 42.5)
        self.assertEqual(bill.get("currency"), "EUR")
        self.assertEqual(bill.get("due"), self.due)
        self.assertEqual(bill.get("payee"), "Northwind Power")
        lunch = [finding for subject, finding in found if subject == "Lunch on Friday"]
        self.assertEqual([finding.get("kind") for finding in lunch], ["other"])
        # Each mail is read once: the next tick finds nothing waiting.
        self.assertEqual(self.sql("SELECT count(*) AS n FROM mail WHERE read_at IS NULL"), [{"n": 0}])
        # The routing handed the bill to the money area's bills.
        try:
            listed = wait_for("the bill listed", lambda: [b for b in self.bills() if b.get("payee") == "Northwind Power"]
                              or None, 30)
        except AssertionError:
            with open(self.bills_file) if os.path.exists(self.bills_file) else open(os.devnull) as f:
                raise AssertionError("bills.json: " + f.read()[:2000])
        self.assertEqual(len(listed), 1, listed)
        self.assertEqual(listed[0].get("amount"), 42.5)
        self.assertEqual(listed[0].get("currency"), "EUR")
        self.assertEqual(listed[0].get("ref"), "NW-2041")
        self.assertEqual(listed[0].get("status"), "due")
        # Times are kept as seconds since 1970; the due day is the mail's.
        due = datetime.datetime.fromtimestamp(listed[0].get("due", 0), datetime.timezone.utc).date()
        self.assertEqual(due.isoformat(), self.due)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
