#!/usr/bin/python3
"""Settings › Home in the real mivel binary on a private desktop (see panel_e2e.py), used as a new
user does: the Home switch turned on shows the home's sections, a Wi-Fi name typed with spaces
around it is kept without them; after quitting and starting again the switch is still on and the
field shows the kept name. Read through AT-SPI, driven with xdotool; the settings file is read.

Usage: home_settings_e2e.py MIVEL_BINARY"""
import os
import signal
import sys
import unittest

import newuser
from newuser import checked, find
from panel_e2e import Desktop, wait_for

MIVEL = None


class HomeSettingsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.log = os.path.join(cls.desktop.root, "mivel.log")
        cls.app, cls.user = newuser.ready(cls.desktop, MIVEL, log=cls.log, engine=False)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def test_home_turned_on_stays_on_after_a_restart(self):
        user = self.user
        window = user.open_settings("home")
        switch = lambda: find("check box", name="Home", window=window)
        self.assertFalse(checked(user.settled(switch)))
        self.assertIsNone(find("push button", name="Find devices", window=window), "the home's sections wait for the switch")
        user.set_switch(switch, True, ("home.enabled", True))
        wait_for("the home's sections", lambda: find("push button", name="Run the home test", window=window), 20)
        field = lambda: find("text", name="Home Wi-Fi network", window=window)
        user.type_into(field, " Casa Rossi ")
        wait_for("the Wi-Fi name kept", lambda: user.stored_is("home.wifi", "Casa Rossi"), 15)
        user.shot("home-settings.png")

        # Quit, and start again as the launcher would.
        self.app.send_signal(signal.SIGTERM)
        self.assertEqual(self.app.wait(60), 0)
        self.assertEqual(user.stored().get("home.enabled"), True)
        socket = os.path.join(self.desktop.home, "run/mivel/instance.sock")
        self.assertFalse(os.path.exists(socket))
        type(self).app = user.start(self.log)
        # A link handed over before the new start listens would start a second Mivel of its own.
        wait_for("Mivel listening again", lambda: os.path.exists(socket) or None, 60)
        wait_for("Mivel back on the bus", lambda: newuser.windows() or None, 40)
        window = user.open_settings("home")
        wait_for("the switch still on", lambda: checked(switch()) if switch() else None, 30)
        kept = wait_for("the Wi-Fi field", field, 20)
        self.assertEqual(kept.queryText().getText(0, -1), "Casa Rossi")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
