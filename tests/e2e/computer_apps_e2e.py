#!/usr/bin/python3
"""The computer's and the apps' tools in the real mivel binary, called by the stand-in model from
a chat in the panel on a private desktop (see panel_e2e.py): a note made and found again, the
system's state, a shortcut that runs only after the user says so, and the network check pointed
at the loopback by the app's environment (MIVEL_NETWORK_CHECK_...; nothing is sent beyond this
computer). What each tool gave the model is read from the stand-in engine's log of requests.

Usage: computer_apps_e2e.py MIVEL_BINARY"""
import json
import os
import shutil
import sys
import unittest

import newuser
import panel_e2e
from panel_e2e import Desktop, Panel, wait_for


class ComputerAppsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        # ping reaches the loopback only: the router of the machine's own default route is refused.
        cls.bin = os.path.join(d.root, "bin")
        os.makedirs(cls.bin)
        real_ping = shutil.which("ping")
        if real_ping:
            with open(os.path.join(cls.bin, "ping"), "w") as f:
                f.write('#!/bin/sh\nfor target; do :; done\ncase "$target" in 127.*) exec %s "$@";; esac\n'
                        'echo "$target is not on the loopback"\nexit 2\n' % real_ping)
            os.chmod(os.path.join(cls.bin, "ping"), 0o700)
        d.env["PATH"] = cls.bin + os.pathsep + d.env.get("PATH", "")
        cls.shortcuts = os.path.join(d.home, "data/Mivan/shortcuts")
        os.makedirs(cls.shortcuts, mode=0o700)
        # A new user's first start, the local model chosen and the mail question answered no; the
        # network check's targets, no user's choice, point at the loopback from the environment.
        loopback = {"MIVEL_NETWORK_CHECK_ADDRESS": "127.0.0.1", "MIVEL_NETWORK_CHECK_NAME": "mivel.test",
                    "MIVEL_NETWORK_CHECK_NAME_SERVER": "127.0.0.1#9"}
        cls.mivel, _ = newuser.ready(d, panel_e2e.MIVEL, log=os.path.join(d.root, "mivel.log"), env=loopback,
                                     consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.focus_panel()
        self.desktop.xdotool("key", "ctrl+n")
        wait_for("an empty conversation", lambda: self.find("push button", "Copy the answer") is None, 10)

    def focus_panel(self):
        wait_for("the panel", self.panel.frame, 10)
        composer = wait_for("the composer", lambda: self.panel.find("text", name="Request"), 10)
        x, y, w, h = panel_e2e.extents(composer)
        self.desktop.xdotool("mousemove", str(x + 20), str(y + h // 2), "click", "1")

    def find(self, role, name):
        """The panel's node, or None; a node that goes away while the tree is read counts as not there."""
        try:
            return self.panel.find(role, name=name)
        except Exception:  # AT-SPI raises for a node the app dropped meanwhile
            return None

    def send(self, text):
        self.desktop.xdotool("type", "--delay", "8", text)
        self.desktop.xdotool("key", "Return")

    def tool_results(self):
        """The tool results the model was sent, in order, as text."""
        found = []
        for request in panel_e2e.engine_requests(self.desktop.engine_log):
            for message in request["body"].get("messages", []):
                if message.get("role") == "tool":
                    content = message.get("content")
                    text = content if isinstance(content, str) else "".join(
                        part.get("text", "") for part in content or [])
                    if text not in found:
                        found.append(text)
        return found

    def call(self, name, arguments):
        """Has the model call the tool and answers the JSON it got back."""
        before = len(self.tool_results())
        self.send("call %s %s" % (name, json.dumps(arguments)))
        wait_for("the answer after " + name, lambda: self.find("push button", "Copy the answer"), 60)
        results = self.tool_results()
        self.assertGreater(len(results), before, "no result of %s reached the model" % name)
        return json.loads(results[-1])

    def test_1_a_note_is_made_and_found(self):
        made = self.call("notes_create", {"title": "Trip <plan>", "body": "Pack the tent"})
        self.assertEqual(made["created"], "Trip <plan>")
        self.assertTrue(made["file"].startswith(os.path.join(self.desktop.home, "data/Mivan/notes/")), made)
        with open(made["file"]) as f:
            self.assertIn("<h1>Trip &lt;plan&gt;</h1>", f.read())
        self.focus_panel()
        self.desktop.xdotool("key", "ctrl+n")
        found = self.call("notes_search", {"matching": "tent"})
        self.assertEqual([(n["title"], n["text"]) for n in found["notes"]], [("Trip <plan>", "Pack the tent")])
        self.desktop.screenshot(os.path.join(self.desktop.root, "notes.png"))

    def test_2_the_system_state(self):
        status = self.call("system_status", {})
        self.assertTrue(status["memory_total"].endswith("B"), status)
        self.assertTrue(status["top_memory"], status)
        self.assertTrue(status["uptime"], status)

    def test_3_a_shortcut_runs_only_after_the_user_says_so(self):
        marker = os.path.join(self.desktop.root, "shortcut-ran")
        path = os.path.join(self.shortcuts, "Mark")
        with open(path, "w") as f:
            f.write("#!/bin/sh\ncp \"$2\" '%s'\necho done > \"$4\"\n" % marker)
        os.chmod(path, 0o700)
        self.send('call run_shortcut {"name": "Mark", "input": "from the chat"}')
        run = wait_for("the question", lambda: self.find("push button", "Run"), 30)
        self.assertFalse(os.path.exists(marker), "the shortcut ran before it was approved")
        # Approved by its button: a Return in the composer never answers a question.
        x, y, w, h = panel_e2e.extents(run)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        wait_for("the shortcut to run", lambda: os.path.exists(marker), 20)
        with open(marker) as f:
            self.assertEqual(f.read(), "from the chat")
        wait_for("the answer", lambda: self.find("push button", "Copy the answer"), 30)
        self.assertEqual(json.loads(self.tool_results()[-1]), {"output": "done\n", "ran": "Mark"})

    def test_4_the_network_on_the_loopback(self):
        if shutil.which("ping") is None:
            self.fail("ping isn't installed (scripts/setup-deps.sh installs it)")
        network = self.call("network_check", {})
        self.assertTrue(network["internet_reachable"], network)
        self.assertEqual(network["internet_latency"][-3:], " ms", network)
        self.assertEqual(network["speed"], "not tested")


if __name__ == "__main__":
    panel_e2e.MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
