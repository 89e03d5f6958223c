#!/usr/bin/python3
"""The trips page of the real mivel binary on a private desktop, as a new user meets it: a
booking mail for a flight in five days sits in a Maildir indexed by notmuch, the stand-in local
engine reads mail, and the user says yes to mail reading. The reading keeps the flight among the
mail trips ("mail-trips.json"); a mivel://dashboard?section=trips link then opens the dashboard
on its trips page, which lists the flight as its wide pass with the countdown "In 5 days" and
names it on the departure board, which counts down to it. In Settings › Life the user picks the
passport they travel on in Entry rules and sets the directions host in Trips (a host that isn't
one is refused with its reason), then quits Mivel and starts it again; the pass then shows the entry
warning the visa check kept from the stand-in AI's answer for that passport, the passport pill and the packing button, whose list opens and counts a ticked
line off. Read through AT-SPI.

Usage: trips_page_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, wait_for  # noqa: E402
from mail_e2e import write_mail  # noqa: E402
from dashboard_e2e import ENV, dashboard, shown_names  # noqa: E402
import newuser  # noqa: E402
from newuser import find  # noqa: E402

MIVEL = None
SETTINGS = "config/Mivan/com.daliq.mivan.assistant.json"
# Stamped by the app's first minute check after a start (the subscription finder's look).
FIRST_CHECK_STAMP = "subscriptions.lastLook"


class TripsPageEndToEnd(unittest.TestCase):
    # One desktop for the run: the accessibility bus this process reads is the first desktop's.
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        # The desktop ends with the run (the app with it), also when the set-up fails.
        cls.addClassCleanup(cls.desktop.close)
        d = cls.desktop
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
        cls.settings_file = os.path.join(d.home, SETTINGS)
        cls.trips_file = os.path.join(d.home, "data/Mivan/mail-trips.json")
        cls.app, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)
        cls.env = cls.user.env

    def visas(self):
        try:
            with open(os.path.join(self.desktop.home, "data/Mivan/visas.json")) as f:
                found = json.load(f)
        except (OSError, ValueError):
            return {}
        return found if isinstance(found, dict) else {}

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

    def test_the_trip_settings_and_what_the_pass_shows_from_them(self):
        d = self.desktop
        user = self.user
        wait_for("the flight kept", lambda: [t for t in self.mail_trips() if t.get("number") == "TP 841"] or None, 180)

        title = user.open_settings("life")
        window = wait_for(title, lambda: find("frame", name=title), 20)

        def scrolled(finder):
            """The control once the long page is scrolled to it, three notches a turn (each look
            reads the whole page over the bus), and it stands still there."""
            return user.scroll_within(window, finder, title, notches=3, pause=0.3)
        try:
            # Entry rules: the passport the visa check reads, picked in its list by its first letter.
            user.click(scrolled(lambda: find("combo box", name="Passport", window=title)))
            d.xdotool("key", "Escape")
            for _ in range(40):
                if user.stored_is("life.passport", "DE"):
                    break
                d.xdotool("key", "g")
                try:
                    wait_for("the next country", lambda: user.stored_is("life.passport", "DE"), 1)
                except AssertionError:
                    pass
            wait_for("Germany chosen", lambda: user.stored_is("life.passport", "DE"), 15)
            self.assertTrue(user.settled(lambda: find("check box", name="Check visas and entry permits", window=title)))

            # Trips: a directions host that isn't one says why and stores nothing; a host is kept.
            host = lambda: scrolled(lambda: find("text", name="Directions open at", window=title))  # noqa: E731
            user.type_into(host(), "maps.example.org/?daddr=x")
            d.xdotool("key", "Tab")
            wait_for("the host's reason", lambda: find("label", contains="A host name such as", window=title), 15)
            self.assertNotIn("trips.mapsHost", user.stored())
            user.type_into(host(), "www.openstreetmap.org")
            d.xdotool("key", "Tab")
            wait_for("the host stored", lambda: user.stored_is("trips.mapsHost", "www.openstreetmap.org"), 15)
            wait_for("the reason gone", lambda: find("label", contains="A host name such as", window=title) is None or None, 15)
            # the other controls the trips read are there
            for role, name in (("check box", "Trip autopilot"), ("combo box", "Be at the airport"),
                               ("check box", "Destination weather"), ("text", "Destination forecast from")):
                self.assertTrue(scrolled(lambda: find(role, name=name, window=title)), name)
        except AssertionError:
            self.shot("life-settings.png")
            raise
        user.close_settings()
        # The entry check runs at the app's minute checks: the first a minute after a start, then
        # every quarter of an hour. When this start's first check is still to come (that check
        # stamps the subscription finder's look in the settings), it asks the stand-in AI about the
        # chosen passport and keeps the answer: that is waited for here, rather than a minute past
        # the next start. Either way the pass after the restart shows what was kept.
        if FIRST_CHECK_STAMP not in user.stored():
            wait_for("the entry rules kept for the passport",
                     lambda: any(key.startswith("DE>") for key in self.visas()) or None, 150)
        user.quit(self.app)
        type(self).app = user.start(os.path.join(d.root, "mivel-again.log"))

        d.start([MIVEL, "mivel://dashboard?section=trips"], extra=dict(ENV, **self.env))
        wait_for("the dashboard window", dashboard, 30)

        def names():
            frame = dashboard()
            return [name for _, name in shown_names(frame)] if frame else []
        try:
            entry = wait_for("the entry warning on the pass",
                             lambda: [n for n in names() if n.startswith("Test entry permit for ")] or None, 180)
            wait_for("the passport pill", lambda: "No passport date kept" in names() or None, 60)
            packing = wait_for("the packing button",
                               lambda: [n for n in names() if n.startswith("Packing \u00b7 ") and n.endswith(" left")] or None, 90)
        except AssertionError:
            self.shot("pass.png")
            raise AssertionError("shown: %s" % names())
        # The warning names the destination and the day to apply by, the departure's.
        self.assertRegex(entry[0], r"^Test entry permit for Lisbon, Apply before \w+, \w+ \d+$")
        self.assertIn("How to apply", names())
        button = lambda: newuser.find("push button", name=packing[0])  # noqa: E731
        user.click_until("the packing list", button, lambda: [n for n in names() if n.startswith("Pack for ")] or None, 15)
        # A row ticked in the list counts down on the button.
        left = int(re.match(r"Packing \u00b7 (\d+) left", packing[0]).group(1))
        passport = lambda: newuser.find("check box", name="Passport")  # noqa: E731
        user.click_until("the ticked row", passport, lambda: newuser.checked(passport()), 15)
        wait_for("the count on the button", lambda: newuser.find("push button", name="Packing \u00b7 %d left" % (left - 1)), 15)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
