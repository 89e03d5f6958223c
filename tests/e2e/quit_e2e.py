#!/usr/bin/python3
"""Quitting the real mivel binary on a private desktop without a status area (Xvfb and openbox, as
a bare session has): asked to stop by the session (SIGTERM, as a logout sends it) while the
first-run window shows, while the panel shows and in the middle of a backup, it ends with exit
status 0 and leaves nothing half-written; the panel shown as a window offers the status menu,
whose "Quit Mivel" (Ctrl+Q) ends the app; and a settings window opened by a link comes in front
of the panel. Driven through AT-SPI, keys and the window manager, like a user.

Usage: quit_e2e.py MIVEL_BINARY"""
import base64
import glob
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, briefs_off, extents, ocr_text, wait_for  # noqa: E402
from backup_e2e import WindowControls, find, windows  # noqa: E402
from newuser import APP_ENV, NewUser  # noqa: E402

MIVEL = None
PASSWORD = "e2e quit password"


class QuitEndToEnd(WindowControls, unittest.TestCase):
    # One desktop for all: the accessibility client keeps to the first bus it reaches.
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        # Each start is a fresh user's: empty settings and data.
        home = self.desktop.home
        for sub in ("config/Mivan", "data", "backups"):
            shutil.rmtree(os.path.join(home, sub), ignore_errors=True)
        os.makedirs(os.path.join(home, "config/Mivan"), mode=0o700)
        briefs_off(home)
        self.data = os.path.join(home, "data/Mivan")
        os.makedirs(self.data, mode=0o700)
        self.env = dict(APP_ENV)
        self.user = NewUser(self.desktop, MIVEL)
        self.app = None

    def tearDown(self):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait(10)
        wait_for("Mivel off the accessibility bus", lambda: not windows() or None, 20)

    def start(self):
        """A first start: the first-run window opens in the panel's place."""
        self.log = os.path.join(self.desktop.root, "mivel-%d.log" % time.monotonic_ns())
        self.app = self.user.start(self.log)
        wait_for("Mivel on the accessibility bus", lambda: windows() or None, 40)

    def start_past_the_first_run(self):
        """A first start with the first-run window skipped: the panel shows (no status area here)."""
        self.start()
        self.user.skip_first_run()

    def ended(self, timeout=30):
        """The app's exit status once it has ended by itself."""
        try:
            return self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            with open(self.log) as f:
                raise AssertionError("Mivel is still running; it said:\n" + f.read())

    def assert_ended_cleanly(self):
        status = self.ended()
        with open(self.log) as f:
            said = f.read()
        self.assertEqual(status, 0, said)
        self.assertFalse(os.path.exists(os.path.join(self.desktop.home, "run/mivel/instance.sock")), said)

    def panel(self):
        return find("text", name="Request")

    def stacking(self):
        """The desktop's windows, bottom to top, as the window manager stacks them (xdotool ids)."""
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.desktop.env,
                             capture_output=True, text=True, timeout=30).stdout
        return [int(w, 16) for w in out.split("#", 1)[-1].replace(",", " ").split()] if "#" in out else []

    def test_terminated_while_the_first_run_window_shows(self):
        self.start()
        wait_for("the first-run window", lambda: self.search("^Welcome to Mivel$"), 30)
        self.settled(lambda: find("push button", contains="Continue") or find("text", name="What should I call you?"))
        self.app.send_signal(signal.SIGTERM)
        self.assert_ended_cleanly()

    def test_terminated_while_the_panel_shows(self):
        self.start_past_the_first_run()
        self.settled(self.panel)
        self.app.send_signal(signal.SIGTERM)
        self.assert_ended_cleanly()

    def test_the_panel_as_a_window_offers_the_status_menu_and_quits(self):
        self.start_past_the_first_run()
        self.settled(self.panel)
        button = self.settled(lambda: find("push button", name="Menu \u2014 Quit Mivel  Ctrl+Q"))
        self.click(button)
        # The status menu's items as the areas answer them, Quit last with its key: read from the
        # screen (the pop-up menu isn't on the accessibility bus).
        shot = os.path.join(self.desktop.root, "menu.png")
        crop = os.path.join(self.desktop.root, "menu-crop.png")
        x, y, w, h = extents(button)

        def menu_text():
            # The menu opens at the pointer, over the button: below it, or above it where the
            # screen ends too soon.
            self.desktop.screenshot(shot)
            subprocess.run(["convert", shot, "-crop", "480x840+%d+%d" % (max(0, x - 40), max(0, y - 420)),
                            "-resize", "200%", crop], check=True, timeout=30)
            text = ocr_text(crop)
            return text if "Quit Mivel" in text else None
        text = wait_for("the menu on screen", menu_text, 30, 1)
        for title in ("Open Mivel", "Settings", "Chats", "Set Up Mivel", "Ctrl+Q"):
            self.assertIn(title, text)
        # The menu has the keyboard: its last item is Quit Mivel.
        self.desktop.xdotool("key", "Up", "Return")
        self.assert_ended_cleanly()

    def test_ctrl_q_in_the_panel_quits(self):
        self.start_past_the_first_run()
        self.click(self.settled(self.panel))
        self.desktop.xdotool("key", "ctrl+q")
        self.assert_ended_cleanly()

    def test_a_settings_window_opened_by_a_link_comes_in_front_of_the_panel(self):
        self.start_past_the_first_run()
        self.settled(self.panel)
        panel = int(wait_for("the panel's window", lambda: self.search("^Mivel$"), 20)[0])
        subprocess.run([MIVEL, "mivel://settings?tab=ai"], env=dict(self.desktop.env, **self.env), timeout=30, check=True)
        settings = int(wait_for("the settings window", lambda: self.search("^AI"), 30)[0])
        wait_for("the settings window above the panel",
                 lambda: panel in self.stacking() and settings in self.stacking()
                 and self.stacking().index(settings) > self.stacking().index(panel) or None, 20)
        self.app.send_signal(signal.SIGTERM)
        self.assert_ended_cleanly()

    def test_terminated_in_the_middle_of_a_backup(self):
        os.makedirs(os.path.join(self.desktop.home, "backups"))
        # Backups set up in the Backup tab with a password (the set-up makes the first backup, which
        # ends before the tab shows Back Up Now again).
        self.start_past_the_first_run()
        folder = self.user.set_up_backup(os.path.join(self.desktop.home, "backups"), PASSWORD)
        # Enough data to take a while: a long text pasted into the panel, which keeps it in a file.
        text = base64.encodebytes(os.urandom(36 * 1024 * 1024)).decode()
        self.user.show_panel()
        self.user.focus_composer()
        self.user.paste(text)
        pasted = os.path.join(self.data, "Pasted")

        def kept_file():
            # A name starting with "." is a file still being written (its save renames it).
            names = [n for n in os.listdir(pasted) if not n.startswith(".")] if os.path.isdir(pasted) else []
            return [os.path.join(pasted, n) for n in names if os.path.getsize(os.path.join(pasted, n)) == len(text)]
        big = wait_for("the paste kept in a file", kept_file, 120)[0]
        with open(big, "rb") as f:
            kept = f.read()
        self.user.open_settings("backup")
        back_up = self.settled(lambda: find("push button", name="Back Up Now"))
        self.click(back_up)
        wait_for("the backup under way", lambda: glob.glob(os.path.join(folder, "*.partial")), 60, 0.05)
        self.app.send_signal(signal.SIGTERM)
        self.assert_ended_cleanly()
        # Nothing half-written is left, and the data is as it was.
        self.assertEqual(glob.glob(os.path.join(folder, "*.partial")), [])
        with open(big, "rb") as f:
            self.assertTrue(f.read() == kept)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
