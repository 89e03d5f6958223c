#!/usr/bin/python3
"""Opens the chats window of the real mivel binary by its mivel: link, on a private desktop, after
a few chats in the panel (the stand-in model answers them), and uses it as a person would: the
saved chats are listed, the search finds one by a word without its accent, a click opens it, a
new chat empties it again. Read through AT-SPI, driven with xdotool.

Usage: chats_e2e.py MIVEL_BINARY"""
import os
import sys
import unittest

import pyatspi
from gi.repository import Atspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, extents, nodes, wait_for  # noqa: E402

MIVEL = None

# What the user asked in each chat; the stand-in model answers "Streamed hello: " and the question.
CHATS = ["Menu at the Café Luna", "Fix the flaky build", "Plan a trip to Rome"]


def frames():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Mivel":
            app.set_cache_mask(Atspi.Cache.NONE)
            app.clear_cache()
            for child in app:
                if child is not None and child.getRoleName() == "frame":
                    yield child


def chats_frame():
    for frame in frames():
        for node in nodes(frame):
            if node.getRoleName() == "text" and node.name == "Search all chats":
                return frame
    return None


def visible(frame, role, name=None, contains=None):
    found = []
    for node in nodes(frame):
        if node.getRoleName() != role:
            continue
        if name is not None and node.name != name:
            continue
        if contains is not None and contains not in (node.name or ""):
            continue
        box = extents(node)
        if box and box[2] > 0 and box[3] > 0:
            found.append(node)
    return found


class ChatsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.mivel_log = os.path.join(d.root, "mivel.log")
        # A new user's first start, the local model chosen and the mail question answered no.
        _, user = newuser.ready(d, MIVEL, log=cls.mivel_log, consent=False)
        # A few chats in the panel, each a new one (Ctrl+N), each answered.
        for question in CHATS:
            user.ask(question)
        folder = os.path.join(d.home, "data/Mivan/chats")
        wait_for("the chats saved", lambda: os.path.isdir(folder)
                 and len([n for n in os.listdir(folder) if n.endswith(".json")]) >= len(CHATS) or None, 30)
        # A second start hands its link to the running app.
        user.open_link("mivel://chats")
        cls.frame = wait_for("the chats window", chats_frame, 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def row_titles(self):
        titles = set(CHATS)
        return sorted(n.name for n in visible(chats_frame(), "label") if n.name in titles)

    def test_1_lists_the_saved_chats(self):
        self.assertEqual(wait_for("the rows", lambda: self.row_titles() if len(self.row_titles()) == 3 else None, 15),
                         sorted(CHATS))
        self.assertTrue(visible(chats_frame(), "label", name="Today"))
        self.assertEqual(chats_frame().name, "New Chat")

    def test_2_search_opens_and_new_chat(self):
        field = lambda: visible(chats_frame(), "text", name="Search all chats")  # noqa: E731
        wait_for("the search field", field, 10)

        def focused():
            # Clicked until it has the focus: on a loaded machine the first click can come before
            # the window takes clicks, and the typing would go nowhere.
            self.click(field()[0])
            return wait_for("the search field's focus",
                            lambda: field()[0].getState().contains(pyatspi.STATE_FOCUSED) or None, 3)

        for attempt in range(3):
            try:
                focused()
                break
            except AssertionError:
                if attempt == 2:
                    raise
        self.desktop.xdotool("type", "--delay", "20", "cafe")
        wait_for("one match", lambda: self.row_titles() == ["Menu at the Café Luna"], 10)
        row = visible(chats_frame(), "label", name="Menu at the Café Luna")[0]
        self.click(row)
        wait_for("the chat in the window", lambda: chats_frame().name == "Menu at the Café Luna", 10)
        self.assertTrue(wait_for("its answer", lambda: visible(chats_frame(), "label", contains="Streamed hello: Menu at")
                                 or visible(chats_frame(), "text", contains="Streamed hello: Menu at"), 10))
        # Ctrl+N: a new, empty conversation.
        self.desktop.xdotool("key", "ctrl+n")
        wait_for("a new chat", lambda: chats_frame().name == "New Chat", 10)

    def test_1b_rows_are_named_for_screen_readers(self):
        # Each saved chat is a list item read by its title, with its second line as description.
        titles = sorted(CHATS)
        named = lambda: sorted(n.name for n in visible(chats_frame(), "list item") if n.name in titles)  # noqa: E731
        self.assertEqual(wait_for("the named rows", lambda: named() if named() == titles else None, 15), titles)
        row = visible(chats_frame(), "list item", name="Plan a trip to Rome")[0]
        self.assertTrue(row.description, "the row's second line is its description")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
