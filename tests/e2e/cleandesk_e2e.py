#!/usr/bin/python3
"""The clean desk in the real mivel binary on a private desktop (see panel_e2e.py), as a new user
meets it: two copies of a holiday video and a downloaded installer the user left in the private
home's Desktop and Downloads; the dashboard's Computer page by its link shows the clean-desk card,
"Look now" lists them, "Clean up" moves the copy and the installer to the Trash (trash-cli's
trash-list sees both) and keeps the first copy, and "Undo" puts them back byte for byte. Read and
driven through AT-SPI and the mouse.

Usage: cleandesk_e2e.py MIVEL_BINARY"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from panel_e2e import Desktop, wait_for  # noqa: E402

MIVEL = None
VIDEO = bytes((i * 7 + 3) % 251 for i in range(300000))
INSTALLER = b"not really a package " * 500


def put(path, data, age_days):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    when = time.time() - age_days * 86400
    os.utime(path, (when, when))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


class CleanDeskEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        # The user's own files, as a person leaves them.
        cls.keeper = os.path.join(d.home, "Desktop", "holiday.mp4")
        cls.copy = os.path.join(d.home, "Desktop", "holiday (copy).mp4")
        cls.installer = os.path.join(d.home, "Downloads", "tool_1.2_amd64.deb")
        put(cls.keeper, VIDEO, 9)
        put(cls.copy, VIDEO, 1)
        put(cls.installer, INSTALLER, 5)
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), engine=False)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def trash_list(self):
        out = subprocess.run(["trash-list"], env=self.desktop.env, capture_output=True, text=True, timeout=60).stdout
        return [line.split(" ", 2)[2] for line in out.splitlines() if line.count(" ") >= 2]

    def button(self, name):
        return lambda: newuser.find("push button", name=name)

    def test_clean_up_and_undo(self):
        user = self.user
        user.open_link("mivel://dashboard?section=mac")
        wait_for("the clean-desk card", self.button("Look now"), 60)
        user.click_until("the look", self.button("Look now"), self.button("Clean up"), 30)
        wait_for("the copies' tile", lambda: newuser.find("push button", contains="Copies of a file: 1"), 10)
        user.shot("cleandesk-list.png")
        user.click_until("the clean-up", self.button("Clean up"),
                         lambda: newuser.find("label", contains="2 files in the Trash") or
                         newuser.find("static", contains="2 files in the Trash"), 30)
        user.shot("cleandesk-result.png")
        self.assertIsNone(read(self.copy))
        self.assertIsNone(read(self.installer))
        self.assertEqual(read(self.keeper), VIDEO)
        listed = wait_for("the Trash listing", lambda: self.trash_list() or None, 20)
        self.assertIn(self.copy, listed)
        self.assertIn(self.installer, listed)

        user.click_until("the undo", self.button("Undo"), lambda: read(self.copy) == VIDEO and read(self.installer) or None, 30)
        self.assertEqual(read(self.installer), INSTALLER)
        self.assertNotIn(self.copy, self.trash_list())
        # The card looks again and lists what is on disk once more.
        wait_for("the fresh list", self.button("Clean up"), 30)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
