#!/usr/bin/python3
"""The focus tool in a chat of the real mivel binary on a private desktop (see panel_e2e.py): the
stand-in model starts a session with the user's own list and the panel shows its card, a look
reports it running, minutes that aren't a number come back as an error the model can act on and
change nothing, and stopping it shows its card and reports it ended.

Usage: focus_e2e.py MIVEL_BINARY"""
import json
import os
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for

MIVEL = None


class FocusEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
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

    def send(self, text):
        panel_e2e.PanelEndToEnd.send(self, text)

    def shown(self, name):
        """A node on screen whose accessible name is `name`, of any role."""
        _, visible = self.panel.shown()
        return next((node for node, _ in visible if node.name == name), None)

    def focus_replies(self):
        """What the focus tool answered the model, in order."""
        return panel_e2e.tool_replies(self.desktop.engine_log, "focus")

    def reply_after(self, count):
        return wait_for("the focus tool's answer", lambda: self.focus_replies()[count:], 40)[0]

    def test_1_a_session_starts_runs_refuses_bad_minutes_and_stops(self):
        before = len(self.focus_replies())
        self.send('call focus {"action": "start", "minutes": 25, "distractions": ["reddit.com"]}')
        wait_for("the session's card", lambda: self.shown("Focus for 25m"), 40)
        self.assertTrue(self.shown("I'll nudge you if you drift to reddit.com\u2026"))
        started = json.loads(self.reply_after(before))
        self.assertEqual(started, {"active": True, "distractions": ["reddit.com"], "remaining": "25m"})

        self.setUp()
        before = len(self.focus_replies())
        self.send('call focus {"action": "status"}')
        running = json.loads(self.reply_after(before))
        self.assertTrue(running["active"])
        self.assertIn(running["remaining"], ("25m", "24m"))
        self.assertEqual(running["distractions"], ["reddit.com"])

        self.setUp()
        before = len(self.focus_replies())
        self.send('call focus {"action": "start", "minutes": "soon"}')
        refused = self.reply_after(before)
        self.assertEqual(refused, 'focus wasn\'t run: "minutes" must be a whole number, not the text "soon". '
                                  'Call it again with a whole number there.')

        self.setUp()
        before = len(self.focus_replies())
        self.send('call focus {"action": "stop"}')
        wait_for("the ended card", lambda: self.shown("Focus ended"), 40)
        stopped = json.loads(self.reply_after(before))
        # The refused call changed nothing: the list is still the one the session was started with.
        self.assertEqual(stopped, {"active": False, "distractions": ["reddit.com"], "remaining": ""})


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
