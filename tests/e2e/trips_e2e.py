#!/usr/bin/python3
"""Trips in the real mivel binary on a private desktop: a booking mail from an airline in a
Maildir indexed by notmuch, read through the stand-in local engine once the user says yes to
mail reading, becomes a trip in "mail-trips.json"; asked about trips in the panel, the answer
shows the whole trip card: carrier and flight, the status, both airports with their times, the
seat and booking code, and when to be at the airport. Driven through AT-SPI and the keyboard,
like a user.

Usage: trips_e2e.py MIVEL_BINARY"""
import datetime
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, wait_for  # noqa: E402
from mail_e2e import write_mail  # noqa: E402
import newuser  # noqa: E402

MIVEL = None



class TripsEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        mail = os.path.join(d.home, "Mail")
        day = datetime.date.today() + datetime.timedelta(days=3)
        self.day = day
        write_mail(os.path.join(mail, "personal/INBOX"), "Lufthansa <booking@lufthansa.com>",
                   "Fwd: Your booking X7Y8Z9", 1,
                   body="Thank you for flying with us.\n\nFlight LH 1234 from FCO to MUC departs %sT10:00 "
                   "arrives %sT11:35\nSeat 14A\nBooking X7Y8Z9\n" % (day.isoformat(), day.isoformat()))
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        self.trips_file = os.path.join(d.home, "data/Mivan/mail-trips.json")
        # A new user's first start: the local engine chosen, yes to mail reading.
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)

    def trips(self):
        return newuser.json_list(self.trips_file)

    def shot(self, name):
        self.desktop.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", self.desktop.root), name))

    def test_a_booking_mail_shows_as_a_trip_card(self):
        try:
            kept = wait_for("the trip kept", lambda: [t for t in self.trips() if t.get("number") == "LH 1234"] or None,
                            150)
        except AssertionError:
            self.shot("reading.png")
            raise
        self.assertEqual(kept[0].get("confirmation"), "X7Y8Z9")
        self.assertEqual(kept[0].get("seat"), "14A")
        # The source line of a trip from mail has the subject without its forward marker.
        self.assertEqual(kept[0].get("source"), "Mail \u00b7 Your booking X7Y8Z9")

        self.user.ask("call trips {}")

        def card():
            names = newuser.names_in_windows()
            wanted = ["Lufthansa \u00b7 LH 1234", "FCO", "MUC", "14A", "X7Y8Z9", "\u00b7 from Mail"]
            return names if all(w in names for w in wanted) else None
        try:
            names = wait_for("the trip card", card, 30)
        except AssertionError:
            self.shot("card.png")
            raise AssertionError("shown: %s" % newuser.names_in_windows())
        self.assertTrue(any(n.startswith("Be at the airport by ") for n in names), names)
        self.assertIn("In 3 days", names)
        self.assertIn("1 h 35", names)
        self.shot("trip-card.png")


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
