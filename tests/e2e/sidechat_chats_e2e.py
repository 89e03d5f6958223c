#!/usr/bin/python3
"""One saved chat used in the dashboard's side chat and in the chats window of the real mivel
binary, as a person would on a private desktop: a question asked in the side chat over the life
page, that chat opened in the chats window by a click on its row and continued there, then a new
question in the side chat; later a chat still shown in the side chat deleted from its row's menu
in the chats window, and the side chat used again. No turn is lost from the chat's file, and the
deleted chat's file stays gone. Read through AT-SPI, driven with xdotool; the chat files are read
back.

Usage: sidechat_chats_e2e.py MIVEL_BINARY"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from chats_e2e import chats_frame, visible  # noqa: E402
from panel_e2e import Desktop, extents, wait_for  # noqa: E402

MIVEL = None


class SideChatAndChatsWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.mivel_log = os.path.join(cls.desktop.root, "mivel.log")
        _, cls.user = newuser.ready(cls.desktop, MIVEL, log=cls.mivel_log, consent=False)
        cls.folder = os.path.join(cls.desktop.home, "data", "Mivan", "chats")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def click(self, node, button="1"):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", button)

    def files(self):
        """Each saved chat's file name and the prompts of its turns."""
        found = {}
        if not os.path.isdir(self.folder):
            return found
        for name in os.listdir(self.folder):
            if not name.endswith(".json"):
                continue
            try:
                with open(os.path.join(self.folder, name), encoding="utf-8") as f:
                    found[name] = [turn.get("prompt") for turn in json.load(f).get("turns", [])]
            except (OSError, ValueError):
                pass  # being written
        return found

    def file_with(self, prompts):
        return next((name for name, held in self.files().items() if held == prompts), None)

    def side_field(self):
        return newuser.find("text", contains="Ask about")

    def ask_in_side_chat(self, text):
        if self.side_field() is None:
            self.click(self.user.settled(lambda: newuser.find("push button", name="Ask about Life"), "the side chat's tab"))
            wait_for("the side chat's field", self.side_field, 20)
        self.user.type_into(self.side_field, text)
        self.desktop.xdotool("key", "Return")

    def ask_in_chats_window(self, text):
        # The composer: the window's one text field besides the search.
        field = lambda: next((n for n in visible(chats_frame(), "text") if n.name != "Search all chats"), None)  # noqa: E731
        self.user.type_into(field, text)
        self.desktop.xdotool("key", "Return")

    def row(self, title):
        return next(iter(visible(chats_frame(), "list item", name=title)), None)

    def test_one_chat_in_both_places_keeps_every_turn_and_a_delete_holds(self):
        self.user.open_link("mivel://dashboard?section=life")
        self.ask_in_side_chat("alpha side one")
        alpha = wait_for("alpha's file", lambda: self.file_with(["alpha side one"]), 60)

        # Opened in the chats window by a click on its row, and continued there.
        self.user.open_link("mivel://chats")
        wait_for("the chats window", chats_frame, 30)
        self.user.click_until("the chat opened in the window", lambda: self.row("alpha side one"),
                              lambda: chats_frame().name == "alpha side one" or None)
        self.ask_in_chats_window("beta window two")
        wait_for("beta in alpha's file", lambda: self.files().get(alpha) == ["alpha side one", "beta window two"] or None, 60)

        # The side chat let it go: its next question is a chat of its own.
        self.user.open_link("mivel://dashboard?section=life")
        self.ask_in_side_chat("gamma side three")
        gamma = wait_for("gamma's own file", lambda: self.file_with(["gamma side three"]), 60)
        self.assertEqual(self.files().get(alpha), ["alpha side one", "beta window two"], "the window's turn is kept")

        # Gamma, still shown in the side chat, deleted from its row's menu in the chats window.
        self.user.open_link("mivel://chats")
        wait_for("gamma's row", lambda: self.row("gamma side three"), 30)
        for attempt in range(3):
            self.click(self.user.settled(lambda: self.row("gamma side three"), "gamma's row"), button="3")
            try:
                wait_for("the chat menu", lambda: newuser.find("menu item", name="Delete"), 10)
                break
            except AssertionError:
                if attempt == 2:
                    raise
        self.click(self.user.settled(lambda: newuser.find("menu item", name="Delete"), "Delete"))
        wait_for("gamma's file gone", lambda: gamma not in self.files() or None, 20)

        # The side chat used again writes a new chat, not gamma's file back.
        self.user.open_link("mivel://dashboard?section=life")
        self.ask_in_side_chat("delta side four")
        wait_for("delta's own file", lambda: self.file_with(["delta side four"]), 60)
        self.assertNotIn(gamma, self.files(), "the deleted chat stays deleted")
        self.assertEqual(self.files().get(alpha), ["alpha side one", "beta window two"])


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
