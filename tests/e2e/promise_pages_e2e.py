#!/usr/bin/python3
"""A promise made in a chat, on the dashboard's pages, in the real mivel binary on a private
desktop (see panel_e2e.py): a new user says yes to letting the AI read their conversations, then
has a chat with Anna in a chat app in front (an xterm that calls itself Telegram and shows the
chat), where they promise to bring the cake for their mum's birthday. Mivel's screen memory reads
the window's text as it does for any app in front; the reader's questions go to the stand-in
engine, which words the promise as a task and puts it in private life. The user opens the
dashboard by its mivel://dashboard?section=today link: the today page's needs-you card lists the
promise. A click on the dashboard's Life tab shows the life page, whose
Money part lists it under "Promises". A click on the row folds it out to the promise card (the
person, "YOU PROMISED", the task and the user's own words, Remind me, Done, Not right); Done on
the card says "Marked done." and the row leaves the page. Read through AT-SPI, driven with
xdotool.

Usage: promise_pages_e2e.py MIVEL_BINARY"""
import os
import sys
import time
import unittest

from gi.repository import GLib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, extents, nodes, wait_for  # noqa: E402
from dashboard_e2e import ENV, dashboard  # noqa: E402
from chatapp import chat_in_front  # noqa: E402
import newuser  # noqa: E402

MIVEL = None
CHAT_TITLE = "Anna Berg - Telegram"
CHAT = """Anna Berg  18:02
Are you coming on Sunday? Mum turns 70!

You  18:04
Of course, I'll bring the cake for mum's birthday

Anna Berg  18:05
Lovely, see you then
"""
TASK = "Bring the cake for mum's birthday"


def on_screen(node, frame):
    """Whether the node has a box across the window's width: the pages not shown lie beside it."""
    box, window = extents(node), extents(frame)
    return bool(box and window and box[2] > 0 and box[3] > 0 and box[0] >= window[0] - 2
                and box[0] + box[2] <= window[0] + window[2] + 2)


def shown(role, name):
    """The dashboard's control of that role and name on the page shown, or None."""
    frame = dashboard()
    if frame is None:
        return None
    for node in nodes(frame):
        if node.getRoleName() == role and node.name == name and on_screen(node, frame):
            return node
    return None


def shown_names():
    frame = dashboard()
    return [node.name for node in nodes(frame) if node.name and on_screen(node, frame)] if frame else []


class PromisePagesEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        # A new user's first start: the local engine chosen, yes to letting the AI read.
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)

    def chat_with_anna(self):
        """The chat app in front with the conversation, until the screen memory has read it."""
        return chat_in_front(self.desktop, self.user, CHAT_TITLE, CHAT, "cake for mum")

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def scroll_to(self, what, finder, timeout=60):
        """Scrolls the dashboard's page with the wheel until the control stands inside the window."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                frame = dashboard()
                node = finder()
                frame_box = extents(frame) if frame is not None else None
                box = extents(node) if node is not None else None
            except GLib.GError:
                # A node went away while the page was read (its rows are being made): read it again.
                time.sleep(0.2)
                continue
            if frame_box is not None and box is not None:
                fx, fy, fw, fh = frame_box
                x, y, w, h = box
                if y >= fy + 60 and y + h <= fy + fh - 4:
                    return node
                button = "5" if y + h > fy + fh - 4 else "4"
                self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", button)
            elif frame_box is not None:
                # Not made yet, or further down the page.
                fx, fy, fw, fh = frame_box
                self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", "5")
            time.sleep(0.4)
        self.user.shot(what.replace(" ", "-") + ".png")
        raise AssertionError("%s never showed; shown: %s" % (what, shown_names()))

    def row(self):
        return shown("push button", TASK)

    def test_a_promise_from_a_chat_shows_on_the_today_and_life_pages(self):
        recorded = self.chat_with_anna()
        self.assertIn("I'll bring the cake", recorded)

        # The dashboard opens on its today page: the needs-you card lists the promise.
        self.user.open_link("mivel://dashboard?section=today")
        wait_for("the dashboard window", dashboard, 30)
        row = self.scroll_to("the promise on the today page", self.row)
        heading = wait_for("the needs-you card", lambda: shown("heading", "Needs you"), 10)
        self.assertLess(extents(heading)[1], extents(row)[1], "the row stands in the needs-you card")
        self.user.shot("today-promise.png")

        # The Life tab: the Money part's "Promises" lists it.
        self.click(wait_for("the Life tab", lambda: shown("page tab", "Life"), 20))
        wait_for("the life page", lambda: dashboard() is not None and dashboard().name == "Life" or None, 20)
        wait_for("the Money part", lambda: shown("push button", "Money"), 20)
        row = self.scroll_to("the promise on the life page", self.row)
        heading = wait_for("the Promises heading", lambda: shown("heading", "Promises"), 10)
        self.assertLess(extents(heading)[1], extents(row)[1], "the row stands under its heading")
        self.user.shot("life-promise.png")

        # Folded out, the row is the promise card; Done on the card settles it and the row goes.
        self.click(self.user.settled(self.row, "the promise row"))
        card = ["Anna Berg", "YOU PROMISED", "In your words: \u201cOf course, I'll bring the cake for mum's birthday\u201d",
                "Remind me", "Not right"]
        try:
            wait_for("the promise card", lambda: all(name in shown_names() for name in card) or None, 20)
        except AssertionError:
            self.user.shot("life-card.png")
            raise AssertionError("shown: %s" % shown_names())
        self.assertNotIn("Not needed", shown_names())
        self.scroll_to("the card's Done", lambda: shown("push button", "Done"))
        self.user.shot("life-card.png")
        done = self.user.settled(lambda: shown("push button", "Done"), "the card's Done")
        # The note stands for 0.9 s before the row goes: read it within the card, not the page.
        card_node = done
        for _ in range(3):
            card_node = card_node.parent or card_node
        self.click(done)
        wait_for("the card's note", lambda: any(n.name == "Marked done." for n in nodes(card_node)) or None, 5,
                 step=0.05)
        wait_for("the row gone", lambda: self.row() is None or None, 15)
        self.assertNotIn("YOU PROMISED", shown_names())


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
