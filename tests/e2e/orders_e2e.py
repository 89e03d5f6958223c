#!/usr/bin/python3
"""Orders and parcels in the real mivel binary on a private desktop, as a new user meets them: a
shipping mail from InPost for a Zalando parcel sits in a Maildir indexed by notmuch, the stand-in
local engine reads mail, and the user says yes to mail reading. The parcel is kept as an order
("orders.json") and the life page's Orders part shows its steps at "Shipped". InPost's tracking
endpoint is a loopback server over TLS whose certificate the system trusts (added to the
system's certificates in the app's own mount namespace, as an administrator would add a
company's authority); the carrier's host is given through the environment, as the app's other
outside services are. Once the carrier says the parcel is out for delivery, the next start's
tracking pass asks it and the steps move to "Out for delivery". Read through AT-SPI.

Usage: orders_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, wait_for  # noqa: E402
from mail_e2e import write_mail  # noqa: E402
import newuser  # noqa: E402

MIVEL = None
TRACKING = "620000000000000000004242"
LINK = "mivel://dashboard?section=life&focus=orders"


def can_mount_privately():
    return shutil.which("unshare") is not None and subprocess.run(
        ["unshare", "-m", "true"], capture_output=True).returncode == 0


def orders_with(path, tracking):
    """The stored orders (kept or unsure) with that tracking number, read loosely."""
    try:
        with open(path) as f:
            stored = json.load(f)
    except (OSError, ValueError):
        return []
    found = []

    def walk(value):
        if isinstance(value, dict):
            if value.get("tracking") == tracking:
                found.append(value)
            for v in value.values():
                walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)
    walk(stored)
    return found


@unittest.skipUnless(can_mount_privately(), "needs a private mount namespace to trust the loopback carrier")
class OrdersEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        mail = os.path.join(d.home, "Mail")
        write_mail(os.path.join(mail, "personal/INBOX"), "InPost <noreply@inpost.it>",
                   "Your Zalando parcel is on its way", 0,
                   body="Hello,\n\nYour parcel %s from Zalando is on its way with InPost.\nOrder ZA-48213\n" % TRACKING)
        with open(os.path.join(d.home, ".notmuch-config"), "w") as f:
            f.write("[database]\npath=%s\n[user]\nname=Me\nprimary_email=me@example.org\n"
                    "[new]\ntags=unread;inbox;\n" % mail)
        subprocess.run(["notmuch", "new", "--quiet"], env=d.env, check=True, timeout=60)

        # The carrier's certificate, trusted by the system's certificates as the app sees them.
        tls = os.path.join(d.root, "tls")
        os.makedirs(tls)
        self.cert, key = os.path.join(tls, "carrier.pem"), os.path.join(tls, "carrier-key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", self.cert,
                        "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True, timeout=60)
        certs = os.path.join(d.root, "certs")
        shutil.copytree("/etc/ssl/certs", certs, symlinks=True)
        shutil.copy(self.cert, os.path.join(certs, "mivel-e2e-carrier.pem"))
        subprocess.run(["openssl", "rehash", certs], check=True, capture_output=True, timeout=60)
        self.launcher = os.path.join(d.root, "mivel-launcher")
        with open(self.launcher, "w") as f:
            f.write("#!/bin/sh\nexec unshare -m sh -c 'mount --bind \"$0\" /etc/ssl/certs && exec \"$@\"' "
                    "%s %s \"$@\"\n" % (certs, os.path.abspath(MIVEL)))
        os.chmod(self.launcher, 0o755)

        self.answer = os.path.join(d.root, "carrier-answer.json")
        self.asked = os.path.join(d.root, "carrier-asked.log")
        port_file = os.path.join(d.root, "carrier-port")
        d.start([sys.executable, os.path.join(HERE, "loopback_carrier.py"), port_file, self.cert, key, self.answer,
                 self.asked])
        wait_for("the loopback carrier", lambda: os.path.exists(port_file) or None, 10)
        with open(port_file) as f:
            carrier = "127.0.0.1:" + f.read().strip()
        self.orders_file = os.path.join(d.home, "data/Mivan/orders.json")
        self.app, self.user = newuser.ready(d, self.launcher, log=os.path.join(d.root, "mivel.log"), consent=True,
                                            env={"MIVEL_TRACKING_INPOST_HOST": carrier})

    def tearDown(self):
        if os.environ.get("MIVEL_E2E_KEEP_LOG"):
            subprocess.run(["cp", os.path.join(self.desktop.root, "mivel.log"), os.environ["MIVEL_E2E_KEEP_LOG"]])
        self.app.terminate()
        try:
            self.app.wait(20)
        except subprocess.TimeoutExpired:
            self.app.kill()

    def shot(self, name):
        self.user.shot(name)

    def carrier_asked(self):
        try:
            with open(self.asked) as f:
                return [line.strip() for line in f if line.strip()]
        except OSError:
            return []

    def steps(self, spoken, timeout=60):
        self.user.open_link(LINK)
        try:
            return wait_for("the parcel's steps at %r" % spoken,
                            lambda: newuser.find("progress bar", name=spoken), timeout)
        except AssertionError:
            self.shot("orders.png")
            shown = [n.name for top in newuser.windows() for n in newuser.nodes(top)
                     if n.getRoleName() == "progress bar"]
            raise AssertionError("steps shown: %s" % shown)

    def test_a_shipping_mail_becomes_an_order_whose_steps_move_as_the_carrier_answers(self):
        try:
            kept = wait_for("the parcel kept", lambda: orders_with(self.orders_file, TRACKING) or None, 180)
        except AssertionError:
            self.shot("reading.png")
            raise
        # Known only from the carrier's own mail: the order stands under the carrier's name.
        self.assertEqual(kept[0].get("merchant"), "InPost")
        self.assertEqual(kept[0].get("carrier"), "inpost")
        self.steps("Shipped, step 2 of 5")
        # Nothing asked the carrier yet: the steps are the mail's.
        self.assertEqual(self.carrier_asked(), [], "the carrier was asked before the parcel moved there")

        # The carrier now has the parcel out for delivery; the next start's pass asks it.
        with open(self.answer, "w") as f:
            now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
            stamp = lambda t: t.isoformat().replace("+00:00", "Z")  # noqa: E731
            json.dump({"tracking_number": TRACKING, "status": "out_for_delivery",
                       "tracking_details": [{"status": "out_for_delivery", "datetime": stamp(now - datetime.timedelta(minutes=20))},
                                            {"status": "adopted_at_source_branch",
                                             "datetime": stamp(now - datetime.timedelta(hours=14))}]},
                      f)
        self.app.terminate()
        self.app.wait(30)
        self.app = self.user.start(os.path.join(self.desktop.root, "mivel-2.log"))
        wait_for("the carrier asked", lambda: ["/v1/tracking/" + TRACKING] == self.carrier_asked() or None, 90)
        wait_for("the order moved on", lambda: [o for o in orders_with(self.orders_file, TRACKING)
                                                if o.get("liveEvent")] or None, 60)
        self.steps("Out for delivery, step 4 of 5")
        self.shot("orders-moved.png")
        moved = orders_with(self.orders_file, TRACKING)[0]
        # The carrier's own event line, as its reader words it, for the card's live line.
        self.assertEqual(moved.get("liveEvent"), "Out For Delivery")


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
