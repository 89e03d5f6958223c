#!/usr/bin/python3
"""The time to leave for the airport in the real mivel binary on a private desktop, as a new user
meets it: a booking mail for a flight from Fiumicino in three and a half hours sits in a Maildir
indexed by notmuch, the stand-in local engine reads mail, and the user says yes to mail reading.
Routing data for the roads between home and the airport is made with routino's planetsplitter
from a small hand-written map (tests/fixtures/routing/rome.osm). In Settings › Life the user
turns on "Tell me when to leave for the airport", writes the home address as "lat,lon" and the
routing folder (the tab says the data is there); the dashboard's trips page then shows the
flight's pass with "Leave home by" and the drive to FCO, and the day of the trip with its
"Leave home" step, the time the drive Routino's own router plans comes to. Read through AT-SPI.

Usage: leaveby_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import unittest
import zoneinfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, wait_for  # noqa: E402
from mail_e2e import write_mail  # noqa: E402
from dashboard_e2e import ENV, dashboard, shown_names  # noqa: E402
import newuser  # noqa: E402
from newuser import find  # noqa: E402

MIVEL = None
MAP = os.path.join(HERE, "..", "fixtures", "routing", "rome.osm")
ROME = zoneinfo.ZoneInfo("Europe/Rome")


class LeaveByEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for program in ("planetsplitter", "routino-router", "notmuch"):
            if not shutil.which(program):
                raise AssertionError(program + " is needed (scripts/setup-deps.sh)")
        cls.desktop = Desktop()
        cls.addClassCleanup(cls.desktop.close)
        d = cls.desktop
        # On Rome's clock, three and a half hours from now: at the airport two hours before, so
        # the drive is asked and the pass is on its day of travel.
        departs = (datetime.datetime.now(ROME) + datetime.timedelta(hours=3, minutes=30)).replace(second=0, microsecond=0)
        arrives = departs + datetime.timedelta(hours=1, minutes=10)
        cls.departs = departs
        mail = os.path.join(d.home, "Mail")
        write_mail(os.path.join(mail, "personal/INBOX"), "ITA Airways <booking@ita.example>", "Your flight to Milan", 1,
                   body="Thank you for flying with us.\n\nBooking reference LV7BYE\n"
                   "Flight AZ 2041 from FCO to LIN departs %s arrives %s\n"
                   % (departs.strftime("%Y-%m-%dT%H:%M"), arrives.strftime("%Y-%m-%dT%H:%M")))
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        # The routing data, made as the settings tab says.
        cls.routing = os.path.join(d.home, "routing")
        os.makedirs(cls.routing)
        subprocess.run(["planetsplitter", "--dir=" + cls.routing, MAP], check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.trips_file = os.path.join(d.home, "data/Mivan/mail-trips.json")
        cls.app, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)
        cls.env = cls.user.env

    def shot(self, name):
        self.desktop.screenshot(os.path.join(os.environ.get("MIVEL_E2E_SHOTS", self.desktop.root), name))

    def drive_minutes(self):
        """The drive from home to FCO as Routino's own router plans it, in minutes."""
        out = subprocess.run(["routino-router", "--dir=" + self.routing, "--transport=motorcar", "--quickest",
                              "--lat1=41.9", "--lon1=12.5", "--lat2=41.8003", "--lon2=12.2389",
                              "--output-text-all", "--output-stdout"], check=True, timeout=60,
                             capture_output=True, text=True).stdout
        return sum(float(line.split("\t")[5]) for line in out.splitlines() if line and not line.startswith("#"))

    def test_the_pass_says_when_to_leave_home(self):
        d = self.desktop
        user = self.user
        wait_for("the flight kept", lambda: [t for t in newuser.json_list(self.trips_file)
                                             if t.get("number") == "AZ 2041"] or None, 180)

        title = user.open_settings("life")
        try:
            switch = lambda: user.scroll_into_view(  # noqa: E731
                lambda: find("check box", name="Tell me when to leave for the airport", window=title), title)
            user.set_switch(switch, True, stored=("life.maps", True))
            home = lambda: user.scroll_into_view(lambda: find("text", name="Home address", window=title), title)  # noqa: E731
            user.type_into(home, "41.9000, 12.5000")
            d.xdotool("key", "Return")
            wait_for("where routes start", lambda: find("label", contains="Routes start at 41.90000, 12.50000",
                                                        window=title), 15)
            # without routing data the tab says no time is worked out
            wait_for("no routing data said", lambda: find(
                "label", contains="No routing folder is set, so no time to leave is worked out", window=title), 15)
            folder = lambda: user.scroll_into_view(lambda: find("text", name="Routing folder", window=title), title)  # noqa: E731
            # A folder that isn't there is refused with its reason.
            user.type_into(folder, self.routing + "-nowhere")
            d.xdotool("key", "Return")
            wait_for("the folder's reason", lambda: find("label", contains="There is no folder at", window=title), 15)
            self.assertNotIn("life.routingFolder", user.stored())
            user.type_into(folder, self.routing)
            d.xdotool("key", "Return")
            wait_for("the folder stored", lambda: user.stored_is("life.routingFolder", self.routing), 15)
            wait_for("the data found", lambda: find("label", contains="Routing data of", window=title), 15)
            # what the tab says about the drive
            self.assertTrue(find("label", contains="planetsplitter --dir=" + self.routing, window=title))
            self.assertTrue(find("label", contains="traffic and the time of day aren't part of it", window=title))
            self.shot("leaveby-settings.png")
        except AssertionError:
            self.shot("leaveby-settings-failed.png")
            raise
        user.close_settings()

        d.start([MIVEL, "mivel://dashboard?section=trips"], extra=dict(ENV, **self.env))
        wait_for("the dashboard window", dashboard, 30)

        def names():
            frame = dashboard()
            return [name for _, name in shown_names(frame)] if frame else []
        try:
            wait_for("the pass's leave-home stub", lambda: "Leave home by" in names() or None, 90)
            wait_for("the journey's leave-home step",
                     lambda: [n for n in names() if n.endswith(" Leave home, by car")] or None, 60)
        except AssertionError:
            self.shot("leaveby-pass-failed.png")
            raise AssertionError("shown: %s" % names())
        self.shot("leaveby-pass.png")
        shown = names()
        minutes = self.drive_minutes()
        # "18 min to FCO by car": the router's minutes, cut to whole ones
        self.assertIn("%d min to FCO by car" % int(minutes), shown)
        # The leave time: at the airport two hours before, less ten minutes, less the drive, on
        # the airport's clock (its zone named when the desktop's differs) in the desktop's format,
        # 24 hours or 12; either passes. The journey's step says the same time.
        texts = set()
        for off in (-3, 0, 3):  # the router's minutes come in hundredths
            leave = self.departs - datetime.timedelta(minutes=130, seconds=int(minutes * 60) + off)
            texts |= {leave.strftime("%H:%M"), leave.strftime("%-I:%M\u202f%p"), leave.strftime("%-I:%M %p")}
        self.assertTrue([n for n in shown for t in texts if n == t or n.startswith(t + " ")], (texts, shown))
        step = [n for n in shown if n.endswith(" Leave home, by car")][0]
        self.assertTrue(any(step.startswith(t) for t in texts), (texts, step))
        # the kept drive, for later readers
        with open(os.path.join(d.home, "data/Mivan/leave-by.json")) as f:
            kept = json.load(f)
        drives = [seconds for key, seconds in kept.items() if re.fullmatch(r"flight-AZ2041-\d+", key)]
        self.assertEqual(len(drives), 1, kept)
        self.assertAlmostEqual(drives[0], minutes * 60, delta=3)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
