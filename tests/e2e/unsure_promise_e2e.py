#!/usr/bin/python3
"""A promise Mivel isn't sure of, asked on the trips page's To check, in the real mivel binary on a
private desktop (see panel_e2e.py). The user has lately told Mivel that two of the eight promises
it showed weren't promises (their marks in "signal-marks.json"), so the promise finder now wants
more before it calls a promise sure. A new user says yes to letting the AI read their
conversations, then has a chat with Anna in a chat app in front (an xterm that calls itself
Telegram), where they promise to bring the cake; the screen memory reads it and the stand-in
engine words it. The mivel://dashboard?section=trips link opens the trips page, whose bar offers
"To check 1"; there the promise is asked, "Yes, I did" records the user's yes in the marks the
finder reads, and the question and the bar's item leave. Read through AT-SPI, driven with xdotool.

Usage: unsure_promise_e2e.py MIVEL_BINARY"""
import json
import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, extents, nodes, wait_for  # noqa: E402
from dashboard_e2e import dashboard  # noqa: E402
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


def past_answers(now):
    """Eight promises shown ten days ago, two of them marked as not promises at all."""
    at = now - 10 * 24 * 3600
    keys = ["callthedentist|", "sendtheinvoice|", "fixthebike|", "waterplants|", "booktable|",
            "returnbook|", "payrent|", "emailtom|"]
    return {
        "marks": [{"kind": "promise", "key": key, "at": at + 60, "done": False, "confirmed": False,
                   "reason": "notReal", "place": ""} for key in keys[:2]],
        "shown": [{"kind": "promise", "key": key, "at": at} for key in keys],
    }


def on_screen(node, frame):
    box, window = extents(node), extents(frame)
    return bool(box and window and box[2] > 0 and box[3] > 0 and box[0] >= window[0] - 2
                and box[0] + box[2] <= window[0] + window[2] + 2)


def shown(role, name):
    """The control of that name (and role, unless None) on the page shown, or None."""
    frame = dashboard()
    if frame is None:
        return None
    for node in nodes(frame):
        if (role is None or node.getRoleName() == role) and node.name == name and on_screen(node, frame):
            return node
    return None


def shown_names():
    frame = dashboard()
    return [node.name for node in nodes(frame) if node.name and on_screen(node, frame)] if frame else []


class UnsurePromiseEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        data = os.path.join(d.home, "data/Mivan")
        os.makedirs(data, exist_ok=True)
        self.marks_file = os.path.join(data, "signal-marks.json")
        with open(self.marks_file, "w") as f:
            json.dump(past_answers(time.time()), f)
        os.chmod(self.marks_file, 0o600)
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def test_an_unsure_promise_is_asked_on_the_trips_page(self):
        recorded = chat_in_front(self.desktop, self.user, CHAT_TITLE, CHAT, "cake for mum")
        self.assertIn("I'll bring the cake", recorded)

        self.user.open_link("mivel://dashboard?section=trips")
        wait_for("the dashboard window", dashboard, 30)
        try:
            to_check = wait_for("the bar's To check", lambda: shown(None, "To check 1"), 90)
        except AssertionError:
            self.user.shot("trips-bar.png")
            raise AssertionError("shown: %s" % shown_names())
        self.click(to_check)
        # The row asks its question over what was found and where, and its buttons say which kind
        # it asks.
        try:
            wait_for("the promise asked", lambda: shown("push button", "Yes, I did"), 20)
        except AssertionError:
            self.user.shot("to-check.png")
            raise AssertionError("shown: %s" % shown_names())
        names = shown_names()
        self.assertIn("DID YOU PROMISE THIS?", names)
        self.assertTrue([n for n in names if "bring the cake for mum" in n.lower()], names)
        self.assertIn("Telegram \u00b7 " + CHAT_TITLE, names)
        self.assertIn("Not right", names)
        self.assertNotIn("Yes, mine", names)
        self.user.shot("unsure-promise.png")

        self.click(self.user.settled(lambda: shown("push button", "Yes, I did"), "the yes button"))
        # The row thanks the user, then leaves with the bar's item.
        wait_for("the thanks", lambda: shown("label", "Thanks \u2014 Mivel will keep it."), 5, step=0.05)
        wait_for("the question gone", lambda: shown("push button", "Yes, I did") is None or None, 15)
        try:
            wait_for("the bar's item gone", lambda: shown(None, "To check 1") is None or None, 15)
        except AssertionError:
            self.user.shot("answered.png")
            raise AssertionError("shown: %s" % shown_names())
        self.assertIn("Trips", shown_names())

        def confirmed():
            with open(self.marks_file) as f:
                marks = json.load(f).get("marks", [])
            return [m for m in marks if m.get("kind") == "promise" and m.get("confirmed")] or None
        kept = wait_for("the yes kept", confirmed, 10)
        self.assertEqual(len(kept), 1)
        # The yes is the chat's promise, under the key the finder reads: its words and the person.
        self.assertIn("bringthecakeformumsbirthday", kept[0]["key"])
        self.assertTrue(kept[0]["key"].endswith("|annaberg"), kept[0]["key"])


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
