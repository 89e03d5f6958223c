#!/usr/bin/python3
"""Automations and modes made by asking, in a chat of the real mivel binary on a private desktop
(see panel_e2e.py): the stand-in model creates an automation, the panel asks first and nothing is
kept before the click, the list names it, the chat's Undo takes another out of "routines.json"; a
mode is saved after its question, listed, and deleted only after its question.

Usage: automations_e2e.py MIVEL_BINARY"""
import json
import os
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for

MIVEL = None


class AutomationsEndToEnd(unittest.TestCase):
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

    def click(self, node):
        panel_e2e.PanelEndToEnd.click(self, node)

    def stored(self, name):
        path = os.path.join(self.desktop.home, "data/Mivan", name)
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return [entry.get("name") for entry in json.load(f)]

    def replies(self, tool):
        return panel_e2e.tool_replies(self.desktop.engine_log, tool)

    def reply_after(self, tool, count):
        return json.loads(wait_for(tool + "'s answer", lambda: self.replies(tool)[count:], 40)[0])

    def test_1_an_automation_is_asked_for_listed_and_undone(self):
        self.send('call create_automation {"name": "Evening tidy", "trigger": {"kind": "daily", "time": "18:30", '
                  '"days": ["weekdays"]}, "instruction": "Tidy my Downloads folder"}')
        create = wait_for("the question", lambda: self.panel.find("push button", name="Create"), 40)
        self.assertNotIn("Evening tidy", self.stored("routines.json"), "kept before the user said yes")
        self.click(create)
        wait_for("the automation kept", lambda: "Evening tidy" in self.stored("routines.json"), 20)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)

        self.setUp()
        before = len(self.replies("list_automations"))
        self.send('call list_automations {}')
        listed = self.reply_after("list_automations", before)["automations"]
        mine = [a for a in listed if a["name"] == "Evening tidy"]
        self.assertEqual(len(mine), 1, listed)
        self.assertTrue(mine[0]["when"].startswith("Weekdays at"), mine[0])
        self.assertTrue(mine[0]["enabled"])
        self.assertIn("next_run", mine[0])

    def test_2_the_chats_undo_takes_a_new_automation_out_again(self):
        self.send('call create_automation {"name": "Morning news", "trigger": {"kind": "screenUnlocked"}, '
                  '"instruction": "Read me the headlines"}')
        self.click(wait_for("the question", lambda: self.panel.find("push button", name="Create"), 40))
        wait_for("the automation kept", lambda: "Morning news" in self.stored("routines.json"), 20)
        undo = wait_for("the Undo button", lambda: self.panel.find("push button", name="Undo"), 30)
        self.click(undo)
        wait_for("the automation gone", lambda: "Morning news" not in self.stored("routines.json"), 20)
        self.assertIn("Evening tidy", self.stored("routines.json"))

    def test_3_a_mode_is_saved_and_deleted_after_their_questions(self):
        self.send('call create_mode {"name": "Reading", "steps": [{"tool": "system_settings", '
                  '"arguments": {"setting": "volume", "value": "20"}}]}')
        save = wait_for("the question", lambda: self.panel.find("push button", name="Save"), 40)
        self.assertNotIn("Reading", self.stored("modes.json"))
        self.click(save)
        wait_for("the mode kept", lambda: "Reading" in self.stored("modes.json"), 20)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)

        self.setUp()
        before = len(self.replies("list_modes"))
        self.send('call list_modes {}')
        modes = self.reply_after("list_modes", before)["modes"]
        self.assertIn({"name": "Reading", "steps": ["Volume 20%"]}, modes)

        self.setUp()
        self.send('call delete_mode {"name": "reading"}')
        delete = wait_for("the question", lambda: self.panel.find("push button", name="Delete"), 40)
        self.assertIn("Reading", self.stored("modes.json"))
        self.click(delete)
        wait_for("the mode gone", lambda: "Reading" not in self.stored("modes.json"), 20)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
