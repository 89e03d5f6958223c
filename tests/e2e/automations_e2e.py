#!/usr/bin/python3
"""Automations and modes made by asking, in a chat of the real mivel binary on a private desktop
(see panel_e2e.py): the stand-in model creates an automation, the panel asks first and nothing is
kept before the click, the list names it, the chat's Undo takes another out of "routines.json"; a
mode is saved after its question, listed, and deleted only after its question. The footer's
Automations button opens the automations page, where the automation is switched off, run (the
panel shows the run as it goes) and deleted and put back with Undo; "/run" and Return run it too,
shown the same way.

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

    def entry(self, name):
        path = os.path.join(self.desktop.home, "data/Mivan/routines.json")
        with open(path) as f:
            return next((e for e in json.load(f) if e.get("name") == name), None)

    def runs_of(self, name):
        path = os.path.join(self.desktop.home, "data/Mivan/routine-runs.json")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return [r for r in json.load(f) if r.get("routineName") == name]

    def named(self, name):
        """The shown node called `name`, whatever its role."""
        frame, visible = self.panel.shown()
        return next((node for node, _ in visible if node.name == name), None)

    def at_engine(self, text):
        return any(text in json.dumps(r["body"], ensure_ascii=False)
                   for r in panel_e2e.engine_requests(self.desktop.engine_log)) or None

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

    def test_4_the_footer_opens_the_automations_page(self):
        self.assertIn("Evening tidy", self.stored("routines.json"))
        self.click(wait_for("the footer's Automations button", lambda: self.panel.find("push button", name="Automations"), 30))
        wait_for("the automation on the page", lambda: self.panel.find("list item", name="Evening tidy"), 30)
        row = self.panel.find("list item", name="Evening tidy")
        self.assertTrue(row.description.startswith("Weekdays at"), row.description)
        self.assertIn("Never run", row.description)

        # Switched off there, it is off in the file.
        self.click(wait_for("its switch", lambda: self.named("Evening tidy on"), 30))
        wait_for("switched off in routines.json", lambda: self.entry("Evening tidy")["enabled"] is False or None, 30)

        # Run now: the agent gets the automation, the panel shows the run, the run is kept.
        self.click(wait_for("Run now", lambda: self.panel.find("push button", name="Run Evening tidy now"), 30))
        wait_for("the run shown in the panel", lambda: self.panel.find("push button", name="Put away the run"), 30)
        wait_for("the run at the engine", lambda: self.at_engine("Evening tidy: Tidy my Downloads folder"), 30)
        self.assertTrue(self.at_engine("(Triggered: Run by hand)"))
        wait_for("the run kept", lambda: self.runs_of("Evening tidy") or None, 40)
        wait_for("the page saying it ran", lambda: self.panel.find("list item", name="Evening tidy",
                                                                    description="Ran just now"), 20)
        self.click(self.panel.find("push button", name="Put away the run"))

        # Delete takes it out; Undo puts it back as it was (off).
        self.click(wait_for("Delete", lambda: self.panel.find("push button", name="Delete Evening tidy"), 30))
        wait_for("gone from routines.json", lambda: "Evening tidy" not in self.stored("routines.json") or None, 30)
        self.click(wait_for("Undo", lambda: self.panel.find("push button", name="Undo"), 30))
        wait_for("back in routines.json", lambda: "Evening tidy" in self.stored("routines.json") or None, 20)
        self.assertFalse(self.entry("Evening tidy")["enabled"])
        wait_for("back on the page", lambda: self.panel.find("list item", name="Evening tidy"), 30)

        self.click(wait_for("Back", lambda: self.panel.find("push button", name="Back"), 30))
        wait_for("the page closed", lambda: self.panel.find("list item", name="Evening tidy") is None or None, 30)

    def test_5_a_run_quick_command_shows_its_run_in_the_panel(self):
        runs = len(self.runs_of("Evening tidy"))
        self.desktop.xdotool("type", "/run evening")
        wait_for("the automation's quick command", lambda: self.panel.find("push button", name="Run Evening tidy"), 30)
        self.desktop.xdotool("key", "Return")
        wait_for("the run shown in the panel", lambda: self.panel.find("push button", name="Put away the run"), 30)
        wait_for("the run kept", lambda: len(self.runs_of("Evening tidy")) > runs or None, 40)
        self.assertTrue(self.panel.find("push button", name="Put away the run"), "the run stays shown once it ended")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    unittest.main(verbosity=2)
