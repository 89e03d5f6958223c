#!/usr/bin/python3
"""The file tools in a chat of the real mivel binary on a private desktop (see panel_e2e.py):
the stand-in model calls trash_files, the user approves with its button, the file goes to the
desktop's Trash and the done card's Undo puts it back; compress_files makes an archive that
unzip reads, beside the file, never over another.

Usage: files_e2e.py MIVEL_BINARY"""
import os
import subprocess
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for

MIVEL = None


class FilesEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.folder = os.path.join(d.home, "Downloads", "e2e")
        os.makedirs(cls.folder)
        # A new user's first start, the local model chosen and the mail question answered no.
        cls.mivel, _ = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")

    def click(self, node):
        panel_e2e.PanelEndToEnd.click(self, node)

    def send(self, text):
        panel_e2e.PanelEndToEnd.send(self, text)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_1_trash_asks_then_undo_puts_it_back(self):
        installer = self.write("setup.deb", b"d" * 1500)
        self.send('call trash_files {"paths": ["%s"]}' % installer)
        approve = wait_for("the question", lambda: self.panel.find("push button", name="Move to Trash"), 30)
        self.assertTrue(os.path.exists(installer), "it moved before it was approved")
        # A change that moves files away is approved by its button, not by Return.
        self.click(approve)
        wait_for("the file to go", lambda: not os.path.exists(installer), 20)
        trashed = os.path.join(self.desktop.home, "data/Trash/files/setup.deb")
        self.assertTrue(os.path.exists(trashed))
        undo = wait_for("the Undo button", lambda: self.panel.find("push button", name="Undo"), 30)
        self.click(undo)
        wait_for("the file to come back", lambda: os.path.exists(installer), 20)
        with open(installer, "rb") as f:
            self.assertEqual(f.read(), b"d" * 1500)
        info = os.path.join(self.desktop.home, "data/Trash/info")
        self.assertEqual([n for n in os.listdir(info) if n.startswith("setup.deb")] if os.path.isdir(info) else [], [])

    def test_2_an_archive_is_made_beside_the_file(self):
        report = self.write("report.pdf", b"%PDF-1.4 test")
        self.write("report.zip", b"mine")
        self.send('call compress_files {"paths": ["%s"]}' % report)
        archive = os.path.join(self.folder, "report 2.zip")
        wait_for("the archive", lambda: os.path.exists(archive), 30)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        with open(os.path.join(self.folder, "report.zip"), "rb") as f:
            self.assertEqual(f.read(), b"mine")
        tested = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True,
                                env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=30)
        self.assertEqual(tested.returncode, 0, tested.stdout)
        self.assertIn("report.pdf", tested.stdout)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
