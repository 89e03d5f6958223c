#!/usr/bin/python3
"""The habits tool in a chat of the real mivel binary on a private desktop (see panel_e2e.py): a
new user with no two weeks of screen memory asks for their habits; the panel shows the card
"No habits spotted yet" and the model gets an empty list with the advice to offer an automation.

Usage: habits_e2e.py MIVEL_BINARY"""
import json
import os
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for

MIVEL = None
NOTE = "Offer to automate one with create_automation (e.g. open it every weekday a few minutes before)."


class HabitsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.mivel, _ = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")

    def shown(self, name):
        _, visible = self.panel.shown()
        return next((node for node, _ in visible if node.name == name), None)

    def habits_replies(self):
        """What the habits tool answered the model, in order."""
        return panel_e2e.tool_replies(self.desktop.engine_log, "habits")

    def test_a_new_user_has_no_habits_yet(self):
        before = len(self.habits_replies())
        panel_e2e.PanelEndToEnd.send(self, "call habits {}")
        reply = wait_for("the habits tool's answer", lambda: self.habits_replies()[before:], 40)[0]
        wait_for("the habits card", lambda: self.shown("No habits spotted yet"), 40)
        self.assertEqual(json.loads(reply), {"habits": [], "note": NOTE})
        # Keys sorted and slashes not escaped, as the tool writes its answers.
        self.assertEqual(reply, json.dumps({"habits": [], "note": NOTE}, separators=(",", ":")))


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
