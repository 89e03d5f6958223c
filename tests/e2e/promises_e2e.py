#!/usr/bin/python3
"""Promises in the real mivel binary on a private desktop (see panel_e2e.py): a new user says yes
to letting the AI read their conversations, then has a chat with Anna in a chat app in front (an
xterm that calls itself Telegram and shows the chat), where they promise to send the slides.
Mivel's screen memory reads the window's text as it does for any app in front; asked "call
promises {}" in the panel, the stand-in engine calls the promises tool, the reader's questions go
to the stand-in too, and the panel shows the promise card: Anna, the task, the user's own words,
where and when it was said. "Open in Telegram" says the app isn't installed (the window has no
desktop file) and leaves the actions; Done on the card puts "Marked done." in place of them, and
asked again the promise no longer comes back. Driven through AT-SPI, the mouse and the keyboard.

Usage: promises_e2e.py MIVEL_BINARY"""
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from panel_e2e import Desktop, tool_replies, wait_for  # noqa: E402
from chatapp import chat_in_front  # noqa: E402
import newuser  # noqa: E402

MIVEL = None
CHAT_TITLE = "Anna Berg - Telegram"
CHAT = """Anna Berg  10:02
Hi! Could you share the slides from Tuesday's review?

You  10:04
Sure, I'll send you the slides by Friday

Anna Berg  10:05
Great, thank you!
"""
TASK = "Send Anna Berg the slides by Friday"



class PromisesEndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        d = self.desktop
        # A new user's first start: the local engine chosen, yes to letting the AI read.
        self.app, self.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=True)

    def shot(self, name):
        self.user.shot(name)

    def promises_replies(self):
        """What the promises tool answered the model, in order."""
        return tool_replies(self.desktop.engine_log, "promises")

    def chat_with_anna(self):
        """The chat app in front with the conversation, until the screen memory has read it."""
        return chat_in_front(self.desktop, self.user, CHAT_TITLE, CHAT, "slides by Friday")

    def test_a_promise_from_a_chat_shows_as_a_card_and_done_settles_it(self):
        recorded = self.chat_with_anna()
        self.assertIn("Could you share the slides", recorded)

        self.user.show_panel()
        before = len(self.promises_replies())
        self.user.ask("call promises {}")

        def card():
            names = newuser.names_in_windows()
            wanted = ["Anna Berg", "YOU PROMISED", TASK, "Why am I seeing this?", "Done", "Remind me", "Not right"]
            return names if all(w in names for w in wanted) else None
        try:
            names = wait_for("the promise card", card, 60)
        except AssertionError:
            self.shot("card.png")
            raise AssertionError("shown: %s" % newuser.names_in_windows())
        self.assertIn("Open in Telegram", names)
        self.assertIn("Telegram \u00b7 " + CHAT_TITLE, names)
        self.assertTrue(any(n.startswith("In your words: \u201cSure, I") and n.endswith("slides by Friday\u201d")
                            for n in names), names)
        self.assertIn("No date given \u00b7 from Telegram", names)
        told = json.loads(wait_for("the promises tool's answer", lambda: self.promises_replies()[before:], 30)[0])
        self.assertEqual([p["promise"] for p in told["promises"]], [TASK])
        self.assertEqual(told["promises"][0]["to"], "Anna Berg")
        self.shot("promise-card.png")

        # The chat app is only a window here, with no desktop file to start it by: the card says so.
        missing = "The app this conversation was in isn't installed on this computer, so Mivel can't open it."
        self.user.click_until("the open refused", lambda: newuser.find("push button", name="Open in Telegram"),
                              lambda: missing in newuser.names_in_windows() or None, 15)

        done = lambda: newuser.find("push button", name="Done")  # noqa: E731
        self.user.click_until("the promise marked done", done, lambda: "Marked done." in newuser.names_in_windows() or None, 15)
        names = newuser.names_in_windows()
        self.assertNotIn(missing, names)
        self.assertNotIn("Done", names)
        self.assertNotIn("Remind me", names)
        self.shot("promise-done.png")

        # Asked again in a new chat: the settled promise is left out.
        before = len(self.promises_replies())
        self.user.ask("call promises {}")
        told = json.loads(wait_for("the promises tool's answer", lambda: self.promises_replies()[before:], 30)[0])
        self.assertEqual(told["promises"], [])
        self.assertEqual(told["note"], "No open promises found in the last two weeks.")
        self.assertNotIn(TASK, newuser.names_in_windows())


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
