#!/usr/bin/python3
"""The selection hand-off with the real mivel binary: text selected in another app's text field
(a small Qt window on the private desktop) is taken with the selection hot key (Shift+Alt+Space),
the panel offers the quick actions for it, "Fix" asks the stand-in engine, and the answer's
"Replace in …" writes the corrected text into the field in place of the selection. When the user
has rewritten the field since, the words there are left alone and the answer is pasted at the
caret instead. Either way the user's clipboard, a picture served by xclip, holds the same picture
afterwards. The field's own report of its text tells what landed.

Usage: selection_e2e.py MIVEL_BINARY TEXT_WINDOW_BINARY"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, wait_for  # noqa: E402

MIVEL = None
TEXT_WINDOW = None
WINDOW_TITLE = "Notes"
# A tiny PNG: the clipboard holds a picture, not text.
PICTURE = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c63f8cfc0f01f0005000201e2a1b2c50000000049454e44ae426082")


class SelectionEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.mivel_log = os.path.join(d.root, "mivel.log")
        _, cls.user = newuser.ready(d, MIVEL, log=cls.mivel_log)
        cls.user.hide_panel()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def clipboard(self, target):
        done = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], env=self.desktop.env,
                              capture_output=True, timeout=10)
        return done.stdout if done.returncode == 0 else None

    def serve_picture(self):
        d = self.desktop
        picture = os.path.join(d.root, "picture.png")
        with open(picture, "wb") as f:
            f.write(PICTURE)
        # xclip keeps serving the picture from the background, as an image viewer would.
        d.start(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", picture])
        wait_for("the picture on the clipboard", lambda: self.clipboard("image/png") == PICTURE or None, 10)

    def open_notes(self, name, text):
        """The Qt text window with `text` in its field, the [bracketed] part selected; the file its
        lines go to."""
        lines = os.path.join(self.desktop.root, name + ".out")
        window = self.desktop.start([TEXT_WINDOW, WINDOW_TITLE, text], extra=newuser.APP_ENV, log=lines)
        wait_for("the notes window", lambda: "ready" in open(lines).read() or None, 30)
        self.user.activate("^" + WINDOW_TITLE + "$")
        self.assertIsNone(window.poll())
        return window, lines

    def fix_with_quick_action(self):
        """The selection hot key, then "Fix" in the panel's quick actions, until the answer."""
        self.desktop.xdotool("key", "shift+alt+space")
        try:
            wait_for("the quick actions", lambda: newuser.find("push button", name="Fix"), 30)
        except AssertionError:
            self.user.shot("selection-no-quick-actions.png")
            raise
        self.assertIsNotNone(newuser.find("push button", name="Explain"))
        self.user.click(self.user.settled(lambda: newuser.find("push button", name="Fix"), "the Fix button"))
        wait_for("the answer's replace button", lambda: newuser.find("push button", contains="Replace in"), 60)

    def put_back(self):
        self.user.click(self.user.settled(lambda: newuser.find("push button", contains="Replace in"), "Replace"))

    def field_says(self, lines, text):
        return ("text: " + text) in open(lines).read().splitlines() or None

    def test_fix_replaces_the_selected_words_and_keeps_the_clipboard(self):
        self.serve_picture()
        window, lines = self.open_notes("in-place", "Here is [teh text] now.")
        self.fix_with_quick_action()
        self.put_back()
        wait_for("the corrected text in the field", lambda: self.field_says(lines, "Here is the text now."), 20)
        self.assertEqual(self.clipboard("image/png"), PICTURE)
        window.terminate()
        window.wait(10)

    def test_words_changed_since_are_left_alone_and_the_answer_is_pasted(self):
        self.serve_picture()
        window, lines = self.open_notes("pasted", "Here is [teh text] now.")
        self.fix_with_quick_action()
        # Meanwhile the user rewrote the field: the selected words are no longer where they were.
        self.user.activate("^" + WINDOW_TITLE + "$")
        self.desktop.xdotool("key", "ctrl+a")
        self.desktop.xdotool("type", "--delay", "8", "Other words here.")
        wait_for("the rewritten field", lambda: self.field_says(lines, "Other words here."), 20)
        self.put_back()
        # Pasted at the user's caret; nothing written where the old words stood.
        wait_for("the answer pasted", lambda: self.field_says(lines, "Other words here.the text"), 20)
        self.assertFalse(any("Other wothe text" in line for line in open(lines)))
        # Every type the clipboard had is back once the paste is done.
        wait_for("the picture back on the clipboard", lambda: self.clipboard("image/png") == PICTURE or None, 10)
        window.terminate()
        window.wait(10)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    TEXT_WINDOW = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
