#!/usr/bin/python3
"""Backs up and restores with the real mivel binary on a private desktop: backups set up in the
settings window's Backup tab as a new user does (a folder chosen in the folder dialog, the password
typed twice; the set-up makes the first backup) and a note made from a chat, "Back Up Now" writes
another, the note's file is damaged, the restore window opens the backup with its password,
"Restart Mivel" ends the app and starts it again, and the new start swaps the restored data in
(the damaged folder kept aside). Driven through AT-SPI and keys, like a user. The backup is also
opened by an independent reader (tests/backup/backup_peer.py).

Usage: backup_e2e.py MIVEL_BINARY"""
import glob
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, extents, read_text, wait_for  # noqa: E402
import newuser  # noqa: E402
from newuser import APP_ENV, find, windows  # noqa: E402  (also for the mail and quit runs)


MIVEL = None
PASSWORD = "e2e backup password"


def running(pid):
    """Alive and not a zombie waiting for its parent."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def mivel_pids(home):
    """This test's Mivel processes: the binary under test, started with this test's home."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) != os.path.realpath(MIVEL):
                    continue
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if ("HOME=" + home).encode() in f.read().split(b"\0"):
                        pids.append(int(entry))
            except OSError:
                pass
    return pids


class WindowControls:
    """Finding, waiting for and clicking the app's windows and controls on the test's desktop
    (`self.desktop`)."""

    def search(self, title):
        """The visible windows of that title (a pattern), as xdotool ids."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=self.desktop.env,
                              capture_output=True, text=True).stdout.split()

    def settled(self, finder):
        """The node once its place on screen stays the same for half a second."""
        last = None
        for _ in range(40):
            node = finder()
            box = extents(node) if node else None
            if box and box == last:
                return node
            last = box
            time.sleep(0.5)
        raise AssertionError("the control never settled")

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")


class BackupEndToEnd(WindowControls, unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        d = self.desktop
        self.data = os.path.join(d.home, "data/Mivan")
        os.makedirs(os.path.join(d.home, "backups"))
        # A new user's first start: the local model chosen, the mail question answered no (the
        # restart after the restore asks nothing), and backups set up in the Backup tab with the
        # password, which makes the first backup; the daily ones off.
        self.env = dict(APP_ENV)
        self.first, user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=False,
                                         backup=(os.path.join(d.home, "backups"), PASSWORD))
        self.folder = os.path.join(d.home, "backups/Mivel Backups")
        self.assertEqual(user.stored().get("backup.folder"), self.folder)
        self.set_up = glob.glob(os.path.join(self.folder, "Mivel Backup *.mivelbackup"))
        self.assertEqual(len(self.set_up), 1, "the set-up makes the first backup")
        # Something of the user's to keep: a note made from a chat in the panel (the stand-in model
        # calls the notes tool).
        self.user = user
        self.note, self.original = self.make_note()

    def make_note(self):
        self.user.ask('call notes_create {"title": "Keep", "body": "original"}')
        folder = os.path.join(self.data, "notes")

        def made():
            names = os.listdir(folder) if os.path.isdir(folder) else []
            texts = [(os.path.join(folder, n), read_text(os.path.join(folder, n))) for n in names]
            return [(path, text) for path, text in texts if text and "original" in text]
        found = wait_for("the note kept", made, 60)
        self.assertEqual(len(found), 1, found)
        return found[0]

    def tearDown(self):
        for pid in mivel_pids(self.desktop.home):
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass
        self.desktop.close()

    def activate(self, title):
        """Waits for the window of that title and makes it the active one."""
        window = wait_for(title, lambda: self.search(title), 30)[0]
        self.desktop.xdotool("windowactivate", "--sync", window)

    def click_until(self, what, finder, effect, timeout=20):
        """Clicks the control until what it opens is there: on a loaded machine a click can land while
        a window is still being placed. Leaves a screenshot of each miss in the test's folder."""
        for attempt in range(3):
            self.click(self.settled(finder))
            try:
                return wait_for(what, effect, timeout)
            except AssertionError:
                self.desktop.screenshot(os.path.join(self.desktop.root, "%s-%d.png" % (what.replace(" ", "-"), attempt)))
                if attempt == 2:
                    raise


    def test_backup_damage_restore_relaunch(self):
        d = self.desktop
        subprocess.run([MIVEL, "mivel://settings?tab=backup"], env=dict(d.env, **self.env), timeout=30, check=True)
        wait_for("Back Up Now", lambda: find("push button", name="Back Up Now"), 30)
        # The panel opens with the link and stays on top: put it away (Escape, typed on the keyboard
        # while it is active, hides it).
        self.settled(lambda: find("text", name="Request"))
        wait_for("the panel on screen", lambda: self.search("^Mivel$"), 30)
        for attempt in range(4):
            panel = self.search("^Mivel$")
            if not panel:
                break
            d.xdotool("windowactivate", "--sync", panel[0])
            d.xdotool("key", "Escape")
            try:
                wait_for("the panel to hide", lambda: not self.search("^Mivel$") or None, 15)
            except AssertionError:
                if attempt == 3:
                    raise
        made = self.click_until("a backup file", lambda: find("push button", name="Back Up Now"),
                                lambda: [f for f in glob.glob(os.path.join(self.folder, "Mivel Backup *.mivelbackup"))
                                         if f not in self.set_up], 60)
        self.assertEqual(len(made), 1)
        backup = made[0]
        wait_for("the section to show it", lambda: find("label", contains="Today "), 30)

        # Another reader opens it with the password.
        peer_out = tempfile.mkdtemp(dir=d.root)
        peer = subprocess.run([sys.executable, os.path.join(HERE, "../backup/backup_peer.py"), "read", backup,
                               PASSWORD, peer_out], capture_output=True, text=True, timeout=120)
        self.assertEqual(peer.returncode, 0, peer.stderr)
        self.assertIn("notes/" + os.path.basename(self.note), json.loads(peer.stdout)["paths"])
        # The settings travel with it: the engine's address typed in Settings › AI.
        self.assertEqual(json.loads(peer.stdout)["settings"].get("engine.ollamaURL"), d.engine_url)

        # Damage: the note's file overwritten, as an editor gone wrong would.
        with open(self.note, "w") as f:
            f.write("damaged")

        # Restore through the window.
        self.click_until("the restore window", lambda: find("push button", name="Restore from a Backup…"),
                         lambda: find("push button", name="Choose…", window="Restore from a Backup"))
        # On a loaded machine the first click can land while the window is still being placed:
        # click again until the file dialog is up.
        self.activate("^Restore from a Backup$")
        self.click_until("the file dialog", lambda: find("push button", name="Choose…", window="Restore from a Backup"),
                         lambda: self.search("^Choose a Backup$"), 10)
        # The file dialog, active, with its name field in focus.
        self.activate("^Choose a Backup$")
        time.sleep(0.5)
        d.xdotool("type", "--delay", "5", backup)
        d.xdotool("key", "Return")
        try:
            wait_for("the chosen file", lambda: find("label", name=os.path.basename(backup)), 20)
        except AssertionError:
            d.screenshot(os.path.join(d.root, "chooser.png"))
            print([(w.getRoleName(), w.name) for w in windows()])
            raise
        field = wait_for("the password field", lambda: find("password text", window="Restore from a Backup")
                         or find("text", window="Restore from a Backup"), 10)
        self.click(field)
        d.xdotool("type", "--delay", "5", "wrong password")
        self.click(find("push button", name="Restore", window="Restore from a Backup"))
        wait_for("the wrong password refused", lambda: find("label", name="That password doesn't open this backup."), 60)
        self.click(field)
        d.xdotool("key", "ctrl+a", "BackSpace")
        d.xdotool("type", "--delay", "5", PASSWORD)
        d.xdotool("key", "Return")
        try:
            wait_for("the restore", lambda: find("label", contains="Restored "), 120)
        except AssertionError:
            d.screenshot(os.path.join(d.root, "restore.png"))
            raise
        self.assertTrue(os.path.exists(os.path.join(d.home, "data/Mivan-restore/.mivel-restore-complete")))
        self.assertEqual(read_text(self.note), "damaged")  # not yet

        old = mivel_pids(d.home)
        wait_for("Restart Mivel", lambda: find("push button", name="Restart Mivel"), 10)
        time.sleep(1)  # the window takes its new height
        self.click(find("label", contains="Restored "))
        d.xdotool("key", "Return")
        # Reaped here, as a desktop's launcher would: the relaunch waits until the process is gone.
        wait_for("the old Mivel to end", lambda: self.first.poll() is not None or None, 30)
        wait_for("every old Mivel to end", lambda: not any(running(p) for p in old) or None, 30)
        wait_for("Mivel to start again", lambda: [p for p in mivel_pids(d.home) if p not in old] or None, 30)
        wait_for("the restored data", lambda: read_text(self.note) == self.original or None, 30)
        aside = glob.glob(os.path.join(d.home, "data/Mivan-before-restore-*"))
        self.assertEqual(len(aside), 1)
        self.assertEqual(read_text(os.path.join(aside[0], "notes", os.path.basename(self.note))), "damaged")
        self.assertFalse(os.path.exists(os.path.join(d.home, "data/Mivan-restore")))
        self.assertTrue(os.path.exists(os.path.join(self.data, "backup-key.json")))
        wait_for("Mivel back on the bus", lambda: windows() or None, 40)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
