#!/usr/bin/python3
"""The trips page of the real mivel binary on a private desktop, as a new user meets it: a
booking mail for a flight in five days sits in a Maildir indexed by notmuch, the stand-in local
engine reads mail, and the user says yes to mail reading. The reading keeps the flight among the
mail trips ("mail-trips.json"); a mivel://dashboard?section=trips link then opens the dashboard
on its trips page, which lists the flight as its wide pass with the countdown "In 5 days" and
names it on the departure board, which counts down to it. Read through AT-SPI.

Usage: trips_page_e2e.py MIVEL_BINARY"""
import datetime
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, wait_for  # noqa: E402
from mail_e2e import MailApp, write_mail  # noqa: E402
from dashboard_e2e import ENV, dashboard, shown_names  # noqa: E402
import newuser  # noqa: E402

MIVEL = None
SETTINGS = "config/Mivan/com.daliq.mivan.assistant.json"


class TripsPageEndToEnd(MailApp, unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        mail = os.path.join(d.home, "Mail")
        # Noon in Rome five days from now: the same calendar day on any European or UTC clock.
        day = (datetime.date.today() + datetime.timedelta(days=5)).isoformat()
        write_mail(os.path.join(mail, "personal/INBOX"), "TAP Air Portugal <booking@flytap.example>",
                   "Your flight to Lisbon", 1,
                   body="Thank you for flying with us.\n\nBooking reference QX7TRP\n"
                   "Flight TP 841 from FCO to LIS departs %sT12:00 arrives %sT13:55\n" % (day, day))
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        self.settings_file = os.path.join(d.home, SETTINGS)
        self.trips_file = os.path.join(d.home, "data/Mivan/mail-trips.json")
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)
        self.env = self.user.env

    def mail_trips(self):
        return newuser.json_list(self.trips_file)

    def shot(self, name):
        self.desktop.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", self.desktop.root), name))

    def test_a_booking_mail_shows_on_the_trips_page(self):
        d = self.desktop
        try:
            trips = wait_for("the flight kept", lambda: [t for t in self.mail_trips() if t.get("number") == "TP 841"]
                             or None, 180)
        except AssertionError:
            self.shot("reading.png")
            raise
        self.assertEqual(trips[0].get("to", {}).get("code"), "LIS")

        d.start([MIVEL, "mivel://dashboard?section=trips"], extra=dict(ENV, **self.env))
        wait_for("the dashboard window", dashboard, 30)

        def names():
            frame = dashboard()
            return [name for _, name in shown_names(frame)] if frame else []
        try:
            wait_for("the pass with its countdown", lambda: "TAP Air Portugal \u00b7 TP 841, In 5 days" in names() or None, 60)
        except AssertionError:
            self.shot("trips.png")
            raise AssertionError("shown: %s" % names())
        shown = names()
        # The board names the destination's city (the airport's, as the trip keeps it).
        city = trips[0].get("to", {}).get("city") or "LIS"
        # The board: four days and some hours once noon in Rome has passed today, else five.
        board = re.compile(r"^%s · TP 841, 0[45] days [0-2][0-9] hours [0-5][0-9] minutes$" % re.escape(city))
        self.assertTrue(any(board.match(name) for name in shown), shown)
        self.assertNotIn("No trips coming up", shown)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
