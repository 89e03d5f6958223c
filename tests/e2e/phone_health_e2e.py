#!/usr/bin/python3
"""The phone's health and today pages against the real mivel binary on a private desktop (see
panel_e2e.py), with the reference phone (tests/phone/reference_phone.py) as the phone. As a new
user: WHOOP is connected in Settings › Health against the loopback WHOOP
(tests/wearables/fake_wearables.py), the phone is paired from Settings › Phone with the code the
pairing window shows, and then the phone (tests/phone/today_phone.py) sends a photo of a plate,
which the user's engine (the stand-in model) reads as a cappuccino and a croissant and the food log
keeps; sends a photo of a receipt three times (once, again as the same request, again as a new
one), which Money books once; sends yesterday's steps as its Apple Health, which moves the health page's
appleHealthThrough to that day; logs a glass of water and takes it back; logs a payment; and reads its health, money and
today pages. The recovery WHOOP gave, the logged meal's calories and protein and the month's
money all come back as the computer counts them, and today carries the boarding pass that came as
a wallet pass with an airline's booking mail (read once the user lets the AI read mail), with its
barcode and its wallet file as it came. Nothing here depends on the time of day: the
computer and the phone run in a fixed-offset zone whose clock shows ten in the morning now, so
the whole run stays inside one morning, before the evening hour, whenever it runs.

Usage: phone_health_e2e.py MIVEL_BINARY"""
import base64
import datetime
import email.message
import email.utils
import hashlib
import io
import json
import mailbox
import os
import re
import subprocess
import sys
import time
import unittest
import zipfile

import newuser
from newuser import find
from panel_e2e import Desktop, read_text, wait_for
from whoop_standin import WhoopStandIn
from phone_e2e import CODE, REFERENCE_PHONE, WINDOW, shown

HERE = os.path.dirname(os.path.abspath(__file__))
TODAY_PHONE = os.path.join(HERE, "..", "phone", "today_phone.py")
MIVEL = None


def wallet_pass(day):
    """An airline's wallet pass for LH 400 from FRA to JFK on `day` (a date), seat 12A, with its
    BCBP barcode: the archive's bytes and the barcode's text."""
    bcbp = ("M1" + "ROSSI/ANA".ljust(20) + "E" + "X7Y8Z9".ljust(7) + "FRA" + "JFK" + "LH ".ljust(3) + "0400 "
            + "%03d" % day.timetuple().tm_yday + "Y" + "012A" + "0001 " + "1" + "00")
    assert len(bcbp) == 60
    description = {
        "formatVersion": 1, "passTypeIdentifier": "pass.com.example.boarding", "serialNumber": "X7Y8Z9-LH400",
        "teamIdentifier": "EXAMPLE01", "organizationName": "Lufthansa", "description": "Boarding pass",
        "relevantDate": "%sT10:00:00+01:00" % day.isoformat(),
        "barcodes": [{"format": "PKBarcodeFormatPDF417", "message": bcbp, "messageEncoding": "iso-8859-1"}],
        "boardingPass": {"transitType": "PKTransitTypeAir",
                         "primaryFields": [{"key": "origin", "value": "FRA"}, {"key": "destination", "value": "JFK"}],
                         "auxiliaryFields": [{"key": "flight", "label": "Flight", "value": "LH 400"},
                                             {"key": "seat", "label": "Seat", "value": "12A"}]}}
    files = {"pass.json": json.dumps(description, indent=2).encode("utf-8")}
    files["manifest.json"] = json.dumps({name: hashlib.sha1(data).hexdigest() for name, data in files.items()}).encode()
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(name, data)
    return archive.getvalue(), bcbp


def write_booking_mail(folder, day, pkpass):
    """The airline's booking mail for that flight, the wallet pass attached as airlines send it."""
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    message = email.message.EmailMessage()
    message["From"] = "Lufthansa <booking@lufthansa.com>"
    message["To"] = "me@example.org"
    message["Subject"] = "Your boarding pass LH 400"
    message["Date"] = email.utils.formatdate(time.time() - 600)
    message["Message-ID"] = email.utils.make_msgid(domain="lufthansa.com")
    message.set_content("Your boarding pass is attached.\n\nFlight LH 400 from FRA to JFK departs %sT10:00 arrives "
                        "%sT12:55\nSeat 12A\nBooking X7Y8Z9\n" % (day.isoformat(), day.isoformat()))
    message.add_attachment(pkpass, maintype="application", subtype="vnd.apple.pkpass", filename="LH400.pkpass")
    mailbox.Maildir(folder, create=True).add(message)


def ten_in_the_morning():
    """A fixed-offset zone ("Etc/GMT-3" is UTC+3) in which the hour now is 10, and its offset."""
    hour = datetime.datetime.now(datetime.timezone.utc).hour
    offset = (10 - hour + 12) % 24 - 12  # -12 .. 11
    if offset == -12:
        offset = 12
    name = "Etc/GMT" if offset == 0 else "Etc/GMT%+d" % -offset
    return name, datetime.timezone(datetime.timedelta(hours=offset))


@newuser.needs("gnome-keyring-daemon", "curl")
class PhoneHealthEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = d = Desktop()
        self.addCleanup(self.desktop.close)
        self.zone, self.tz = ten_in_the_morning()
        # WHOOP's 30 days up to 06:30 this morning on the user's clock.
        now = datetime.datetime.now(self.tz).replace(microsecond=0)
        wake = now.replace(hour=6, minute=30, second=0).astimezone(datetime.timezone.utc)
        self.whoop = WhoopStandIn(d, {"generate": {"days": 30, "end": wake.strftime("%Y-%m-%dT%H:%M:%SZ")}})
        app_env = self.whoop.app_env(TZ=self.zone)
        self.data = os.path.join(d.home, "data", "Mivan")
        self.link_log = os.path.join(self.data, "link.log")
        # The airline's mail with the wallet pass of a flight in three days, in a Maildir notmuch indexes.
        mail = os.path.join(d.home, "Mail")
        self.flight_day = now.date() + datetime.timedelta(days=3)
        self.pkpass, self.bcbp = wallet_pass(self.flight_day)
        write_booking_mail(os.path.join(mail, "personal/INBOX"), self.flight_day, self.pkpass)
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), env=app_env, consent=True)
        # A plate in a flat colour: no text on it, so it is no paper and is read as a meal.
        self.photo = os.path.join(d.root, "plate.jpg")
        subprocess.run(["convert", "-size", "900x700", "xc:#C8782A", self.photo], check=True, timeout=60)
        # A café's receipt as a phone photographs it.
        self.receipt = os.path.join(d.root, "receipt.jpg")
        subprocess.run(["convert", "-size", "1400x360", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "32",
                        "-fill", "black", "-annotate", "+40+80", "CORNER CAFE  -  Via Roma 3",
                        "-annotate", "+40+160", "Receipt from Corner Cafe: Flat white, total EUR 4.20",
                        "-annotate", "+40+240", "Thank you!", self.receipt], check=True, timeout=60)
        self.key_file = os.path.join(d.root, "phone-key")

    def local_day(self, epoch):
        return datetime.datetime.fromtimestamp(epoch, self.tz).date()

    def port(self):
        ports = re.findall(r"started as .* on port (\d+),", read_text(self.link_log) or "")
        return int(ports[-1]) if ports else None

    def connect_whoop(self):
        self.user.close_window(self.whoop.connect(self.user))

    def pair(self):
        user = self.user
        window = user.open_settings("iphone")
        user.click(user.settled(lambda: find("push button", name="Pair a phone…", window=window), "Pair a phone…"))
        wait_for("the pairing window", lambda: user.search("^" + WINDOW + "$"), 30)
        code = wait_for("the code", lambda: shown(CODE.pattern, WINDOW), 20)
        port = wait_for("the link listening", self.port, 30)
        paired = subprocess.run(["/usr/bin/python3", REFERENCE_PHONE, str(port), "pair-hangup", "--code", code,
                                 "--key-file", self.key_file, "--name", "Ana's phone"],
                                capture_output=True, text=True, timeout=90)
        self.assertEqual(paired.returncode, 0, paired.stderr)
        self.assertEqual(json.loads(paired.stdout).get("deviceKeyLength"), 32, paired.stdout)
        wait_for("Paired with …", lambda: shown(r"^Paired with Ana's phone$", WINDOW), 20)
        user.click(user.settled(lambda: find("push button", name="Done", window=WINDOW), "Done"))
        return port

    def test_the_phone_reads_whoops_recovery_logs_a_meal_from_a_photo_and_sees_todays_food_and_money(self):
        self.connect_whoop()
        port = self.pair()
        # The booking mail's wallet pass is kept once the mail reader's first pass has read it.
        passes = os.path.join(self.data, "boarding-passes.json")
        wait_for("the boarding pass kept", lambda: [p for p in newuser.json_list(passes) if p.get("wallet")] or None, 180)
        now = datetime.datetime.now(self.tz)
        yesterday = (now - datetime.timedelta(days=1)).replace(hour=0, minute=0, second=0, microsecond=0)
        run = subprocess.run(["/usr/bin/python3", TODAY_PHONE, str(port), "--key-file", self.key_file,
                              "--photo", self.photo, "--receipt", self.receipt, "--day", str(yesterday.timestamp())],
                             capture_output=True, text=True, timeout=240)
        self.assertEqual(run.returncode, 0, run.stderr)
        seen = json.loads(run.stdout)

        # The photo: the meal the engine read, the day's food line, and nothing went wrong.
        kinds = [next(iter(e)) for e in seen["photo"]]
        self.assertEqual(kinds, ["meal", "text", "finished"], seen["photo"])
        meal = seen["photo"][0]["meal"]["meal"]
        self.assertEqual(meal["title"], "Cappuccino and croissant")
        self.assertEqual(sorted(i["name"] for i in meal["items"]), ["Cappuccino", "Croissant"])
        self.assertTrue(seen["photo"][1]["text"]["chunk"].startswith("Today: "), seen["photo"][1])
        self.assertNotIn("error", seen["photo"][2]["finished"])
        logged = json.loads(read_text(os.path.join(self.data, "meals.json")) or "[]")
        self.assertEqual([m["title"] for m in logged], ["Cappuccino and croissant"], "the food log keeps it")
        self.assertTrue(re.search(r"meal logged from a photo: 2 foods", read_text(self.link_log) or ""))

        # The receipt is booked once: sent again as the same request it is answered as before, and
        # the same photo as a new request is already in Money.
        self.assertEqual([next(iter(e)) for e in seen["receipt"]], ["card", "finished"], seen["receipt"])
        card = seen["receipt"][0]["card"]
        self.assertTrue(card["title"].startswith("Corner Cafe · "), card)
        self.assertIn("4.20", card["title"])
        self.assertTrue(card["detail"].startswith("Added to Money · "), card)
        self.assertEqual([next(iter(e)) for e in seen["receiptResent"]], ["finished"], seen["receiptResent"])
        self.assertNotIn("error", seen["receiptResent"][0]["finished"])
        again = [e["card"] for e in seen["receiptAgain"] if "card" in e]
        self.assertEqual(len(again), 1, seen["receiptAgain"])
        self.assertTrue(again[0]["detail"].startswith("Already in Money · "), again)
        self.assertNotIn("error", seen["receiptAgain"][-1]["finished"])
        with open(self.receipt, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        ledger = json.loads(read_text(os.path.join(self.data, "money.json")) or "[]")
        booked = [r for r in ledger if "Corner Cafe" in json.dumps(r)]
        self.assertEqual(len(booked), 1, booked)
        self.assertEqual(booked[0].get("ref"), "receipt:" + digest, booked)
        cafe = [m for m in seen["money"]["_0"].get("merchants", []) if m["name"] == "Corner Cafe"]
        self.assertEqual([m["count"] for m in cafe], [1], seen["money"]["_0"].get("merchants"))

        # The phone's batch is stored and its day is how far the phone's health has come.
        self.assertNotIn("error", seen["batch"][-1]["finished"], seen["batch"])
        health = seen["health"]["_0"]
        self.assertEqual(health.get("appleHealthThrough"), yesterday.timestamp(), health.get("appleHealthThrough"))
        # The water logged now is today's note; taken back, it is gone.
        notes = [(n["kind"], n["value"]) for n in health.get("notesToday", [])]
        self.assertIn(("water", 250), notes, health.get("notesToday"))
        self.assertNotIn("error", seen["unlog"][-1]["finished"])
        self.assertNotIn(("water", 250), [(n["kind"], n["value"]) for n in seen["healthAfter"]["_0"].get("notesToday", [])])
        # WHOOP's recovery of its newest cycle (40 %), on the health page and on today's.
        self.assertEqual(health.get("recovery"), 40, {k: health.get(k) for k in ("recovery", "readiness")})
        today = seen["today"]
        self.assertEqual(today.get("recovery"), 40)
        self.assertIn(today.get("readiness"), ("Ready to push", "A steady day", "Take it easy today"))

        # Today's food is the meal's, on the morning the meal was stamped with.
        self.assertEqual(self.local_day(meal["date"]), self.local_day(today["date"]))
        self.assertEqual(today.get("calories"), 330)
        self.assertEqual(today.get("protein"), 9)
        self.assertFalse(today["evening"], "ten in the morning is before the evening hour")
        self.assertGreater(today["calorieGoal"], 0)
        # The month's money as the money page counts it, the payment in today's.
        money = seen["money"]["_0"]
        self.assertNotIn("error", seen["payment"][-1]["finished"])
        self.assertAlmostEqual(today["spentMonth"], money["spent"], places=2)
        self.assertEqual(today["currency"], money["currency"])
        self.assertGreaterEqual(today["spentToday"], 18.4 - 1e-9)
        self.assertLessEqual(today["spentToday"], today["spentMonth"] + 1e-9)
        # The kept boarding pass, its barcode and its wallet file exactly as the mail brought it.
        coming = today.get("boardingPasses", [])
        self.assertEqual([p["title"] for p in coming], ["LH 400 · FRA → JFK"], coming)
        self.assertEqual(coming[0]["format"], "pdf417")
        self.assertEqual(coming[0]["code"], self.bcbp)
        self.assertIn("wallet", coming[0], "the wallet file goes with the pass")
        self.assertEqual(base64.b64decode(coming[0]["wallet"], validate=True), self.pkpass)
        self.assertEqual(datetime.datetime.fromtimestamp(coming[0]["departs"], datetime.timezone.utc),
                         datetime.datetime.fromisoformat("%sT09:00:00+00:00" % self.flight_day.isoformat()))
        self.assertTrue(today.get("sections"), "the dashboard's cards")
        self.assertTrue(today.get("headline"))
        self.user.shot("phone-health-done.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
