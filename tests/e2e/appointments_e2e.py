#!/usr/bin/python3
"""Appointments from mail in the real mivel binary on a private desktop: a new user says yes to
mail reading; a dentist's booking for tomorrow at 09:30 and a cancellation of it from the same
sender, whose signature can't be checked, are read by the stand-in local engine. The health
area's follow-ups keep the booking in "appointments.json" (read back with Python's json): titled
"Dentist", timed at 09:30 tomorrow, at its place, verified neither way and not cancelled, since
only the booking's own verified sender can cancel it.

Usage: appointments_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, wait_for  # noqa: E402
from mail_e2e import write_mail  # noqa: E402
import newuser  # noqa: E402

MIVEL = None


class AppointmentsEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        mail = os.path.join(d.home, "Mail")
        self.day = (datetime.date.today() + datetime.timedelta(days=1)).isoformat()
        write_mail(os.path.join(mail, "personal/INBOX"), "Studio Dentistico <desk@dentist.example>",
                   "Your appointment", 1,
                   body="Dear patient,\n\nAppointment: dentist on %s 09:30 at Via Roma 3, Milano\n\nSee you soon.\n"
                   % self.day)
        write_mail(os.path.join(mail, "personal/INBOX"), "Studio Dentistico <desk@dentist.example>",
                   "Appointment cancelled", 0,
                   body="Dear patient,\n\nAppointment: dentist on %s 09:30 at Via Roma 3, Milano cancelled\n" % self.day)
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        self.appointments_file = os.path.join(d.home, "data/Mivan/appointments.json")
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)

    def kept(self):
        try:
            with open(self.appointments_file) as f:
                found = json.load(f, parse_constant=lambda name: (_ for _ in ()).throw(ValueError(name)))
        except (OSError, ValueError):
            return None
        return found if isinstance(found, dict) else None

    def test_a_booking_is_kept_and_an_unverified_cancellation_changes_nothing(self):
        def listed():
            found = self.kept()
            if not found:
                return None
            return [a for a in found.get("list", []) if a.get("kind") == "dentist"] or None
        try:
            dentist = wait_for("the dentist appointment kept", listed, 240)
        except AssertionError:
            with open(os.path.join(self.desktop.root, "mivel.log")) as f:
                raise AssertionError("appointments.json: %r\nlog tail: %s" % (self.kept(), f.read()[-3000:]))
        self.assertEqual(len(dentist), 1, dentist)
        kept = dentist[0]
        self.assertEqual(kept.get("title"), "Dentist")
        self.assertEqual(kept.get("place"), "Via Roma 3, Milano")
        self.assertIs(kept.get("timed"), True)
        when = datetime.datetime.fromtimestamp(kept.get("when", 0))
        self.assertEqual(when.date().isoformat(), self.day)
        self.assertEqual((when.hour, when.minute), (9, 30))
        self.assertEqual(kept.get("from"), "dentist.example")
        self.assertIs(kept.get("verified"), False)
        # Once both mails are read and handed on, the cancellation, not vouched for, changed nothing.
        store = os.path.join(self.desktop.home, "data/Mivan/understanding.sqlite")

        def both_read():
            done = subprocess.run(["sqlite3", "-readonly", store, "SELECT count(*) FROM mail WHERE read_at IS NOT NULL"],
                                  capture_output=True, text=True, timeout=30)
            return done.returncode == 0 and done.stdout.strip() == "2" or None
        wait_for("both mails read", both_read, 120)
        time.sleep(5)
        kept = [a for a in self.kept().get("list", []) if a.get("kind") == "dentist"]
        self.assertEqual(len(kept), 1, kept)
        self.assertNotEqual(kept[0].get("cancelled"), True)
        self.assertEqual(self.kept().get("maybes"), [])


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
