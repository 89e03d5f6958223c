#!/usr/bin/python3
"""The computer monitor in the real mivel binary on a private desktop (see panel_e2e.py), as a new
user meets it: the dashboard's Computer page by its link shows this machine's real figures (the
diagnosis headline, the CPU gauge in percent, the memory gauge against `free -b`'s total, and an
app list), and "why is my computer slow?" in the panel, with the stand-in engine calling
mac_vitals, is answered from the tool's reply: its summary is the diagnosis. Read through AT-SPI.

Usage: monitor_e2e.py MIVEL_BINARY"""
import json
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from panel_e2e import Desktop, Panel, extents, mivel_frame, nodes, wait_for  # noqa: E402

MIVEL = None
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
HEADLINES = ("Running smoothly", "Your computer is working hard", "Your computer is short of memory",
             "Your computer is running hot", "Almost out of space", "The battery is draining fast")


def shown_texts(frame):
    out = []
    for node in nodes(frame):
        box = extents(node)
        if node.name and box and box[2] > 0 and box[3] > 0 and box[0] > -10000:
            out.append(node.name)
    return out


def computer_page():
    def has_page(frame):
        return any(name in HEADLINES or name == "Looking at your computer…" for name in shown_texts(frame))
    return mivel_frame(has_page)


class MonitorEndToEnd(unittest.TestCase):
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

    def test_1_the_computer_page_shows_real_figures(self):
        self.desktop.start([MIVEL, "mivel://dashboard?section=mac"], extra=ENV)
        frame = wait_for("the computer page", computer_page, 40)
        texts = wait_for("a diagnosis", lambda: [t for t in shown_texts(computer_page() or frame) if t in HEADLINES] and
                         shown_texts(computer_page()), 20)
        self.assertTrue(any(re.fullmatch(r"\d+%", t) for t in texts), texts)
        total = int(subprocess.run(["free", "-b"], capture_output=True, text=True).stdout.splitlines()[1].split()[1])
        memory = "%.1f GB" % (total / 2**30)
        self.assertTrue(any(t.endswith(" of " + memory) for t in texts), (memory, texts))
        self.assertIn("Apps", texts)

    def test_2_why_is_my_computer_slow(self):
        # The dashboard is in front: starting Mivel again brings the panel, as it does for a person.
        self.desktop.start([MIVEL], extra=ENV)
        wait_for("the panel", lambda: self.panel.find("text", name="Request"), 30)
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")
        self.desktop.xdotool("type", "--delay", "8", "Why is my computer slow? call mac_vitals {}")
        self.desktop.xdotool("key", "Return")

        # The panel shows the call and the finished answer...
        wait_for("the call of mac_vitals", lambda: self.panel.find("label", name="Used mac vitals")
                 or self.panel.find("push button", name="Used mac vitals"), 60)
        wait_for("the finished answer", lambda: self.panel.find("push button", name="Copy the answer"), 60)

        # ...which the engine made from the tool's whole reply.
        def tool_result():
            for request in panel_e2e.engine_requests(self.desktop.engine_log):
                for message in request.get("body", {}).get("messages", []):
                    if message.get("role") == "tool" and '"summary":' in str(message.get("content")):
                        return message["content"]
            return None
        text = wait_for("the tool result the engine got", tool_result, 10)
        if not isinstance(text, str):
            text = "".join(part.get("text", "") for part in text)
        self.assertNotIn("\n", text)
        reply = json.loads(text)
        self.assertTrue(any(reply["summary"].startswith(h + ". ") for h in HEADLINES), reply["summary"])
        self.assertGreater(reply["cores"], 0)
        self.assertTrue(reply["top_by_cpu"])
        self.assertNotIn("servers", reply)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
