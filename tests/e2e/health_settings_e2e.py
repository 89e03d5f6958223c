#!/usr/bin/python3
"""Settings › Health in the real mivel binary on a private desktop (see panel_e2e.py), used as a new
user does: in the WHOOP form they type the Client ID and secret of their own app, press "Connect
WHOOP", the browser (a stand-in that follows redirects, as mail_e2e.py's) signs in at a loopback
WHOOP (tests/wearables/fake_wearables.py, which checks PKCE and the secret) and comes back to
Mivel's sign-in wait; Mivel takes the tokens, brings in the last 30 days and says so; the health
page of the dashboard then shows the recovery WHOOP gave for today, its Sync says how many values
WHOOP gave ("WHOOP 630 values"), and when WHOOP stops taking
the token, "Update" says what its pull couldn't get. The secret goes into the
keyring (gnome-keyring, as the sign-ins keep it), never into a file; health.json holds the 30
days once, read back with python's json that refuses NaN. Read through AT-SPI, driven with
xdotool.

Usage: health_settings_e2e.py MIVEL_BINARY"""
import datetime
import json
import os
import sys
import unittest

import newuser
from newuser import find
from panel_e2e import Desktop, wait_for
from whoop_standin import SECRET, WhoopStandIn, texts

MIVEL = None


def strict_json(path):
    def refuse(constant):
        raise ValueError("not a finite number: " + constant)
    with open(path) as f:
        return json.load(f, parse_constant=refuse)


@newuser.needs("gnome-keyring-daemon", "curl")
class HealthSettingsEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        # WHOOP's 30 days up to this morning.
        now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        wake = now.replace(hour=6, minute=30, second=0) if now.hour >= 7 else now - datetime.timedelta(minutes=30)
        self.whoop = WhoopStandIn(d, {"generate": {"days": 30, "end": wake.strftime("%Y-%m-%dT%H:%M:%SZ")}})
        self.log = os.path.join(d.root, "mivel.log")
        self.app, self.user = newuser.ready(d, MIVEL, log=self.log, env=self.whoop.app_env(), engine=False)

    def test_connecting_whoop_brings_its_days_to_the_health_page(self):
        user = self.user
        self.whoop.connect(user)
        user.shot("health-settings-connected.png")

        # The sign-in was the real one: PKCE and the app's secret, then the four collections.
        requests = self.whoop.logged_requests()
        paths = [r["path"] for r in requests]
        self.assertIn("/oauth/oauth2/auth", paths)
        self.assertIn("/oauth/oauth2/token", paths)
        self.assertTrue({"whoop.recovery", "whoop.sleep", "whoop.cycle", "whoop.workout"}
                        <= {r["collection"] for r in requests})
        # The secret is in the keyring, in no file of the app's.
        for root, _, files in os.walk(self.desktop.home):
            for name in files:
                path = os.path.join(root, name)
                try:
                    with open(path, "rb") as f:
                        self.assertNotIn(SECRET.encode(), f.read(), path)
                except OSError:
                    pass
        health = strict_json(os.path.join(self.desktop.home, "data/Mivan/health.json"))
        recovery = [m for m in health.get("metrics", []) if m.get("kind") == "recovery" and m.get("source") == "WHOOP"]
        self.assertGreaterEqual(len(recovery), 28)
        self.assertLessEqual(len(recovery), 31)
        self.assertEqual(len({m["day"] for m in recovery}), len(recovery), "one value a day")

        # The health page's ring shows today's recovery from WHOOP (40 % in the stand-in's newest
        # cycle), as a recovery and not as a readiness score.
        user.open_link("mivel://health")
        shown = lambda: [t for top in newuser.windows() for t in texts(top)]
        try:
            wait_for("the health page with WHOOP's recovery",
                     lambda: find("progress bar", name="Recovery 40 percent"), 60)
        except AssertionError:
            user.shot("health-page-failed.png")
            print("shown:", [t for t in shown() if t.strip()][:200])
            raise
        user.shot("health-page-after-connect.png")

        # The page's Sync, shown now that WHOOP is connected, syncs it again and says how many
        # values came in.
        sync = lambda: find("push button", name="Sync", window="Health")
        wait_for("the page's Sync", sync, 30)
        user.click(sync())
        try:
            wait_for("the sync's count", lambda: any(t.startswith("WHOOP ") and t.endswith(" values") for t in shown())
                     or None, 90)
        except AssertionError:
            user.shot("health-sync-failed.png")
            print("shown:", [t for t in shown() if t.strip()][:200])
            raise
        user.shot("health-page-synced.png")

        # WHOOP stops taking the token: "Update" (Ctrl+R) pulls anyway, and the section bar says
        # what WHOOP's pull couldn't get.
        scenario = self.whoop.read()
        scenario["tokens"] = []
        self.whoop.write(scenario)
        user.activate("^Health$")
        self.desktop.xdotool("key", "ctrl+r")
        try:
            wait_for("the pull's failure said", lambda: any("Couldn't get your latest from WHOOP" in t for t in shown())
                     or None, 90)
        except AssertionError:
            user.shot("health-pull-failed.png")
            print("shown:", [t for t in shown() if t.strip()][:200])
            raise
        user.shot("health-pull-failure-said.png")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
