#!/usr/bin/python3
"""The computer monitor in the real mivel binary on a private desktop (see panel_e2e.py), as a new
user meets it: the dashboard's Computer page by its link shows this machine's real figures (the
diagnosis headline, the CPU gauge in percent, the header's memory against `free -b`'s total, and an
app list), and "why is my computer slow?" in the panel, with the stand-in engine calling
mac_vitals, is answered from the tool's reply: its summary is the diagnosis, and a python
http.server left running in a git repository is among its servers. A fake Claude Code on
PATH writes a real-shaped session log: its tokens show on the Computer page's coding-agents card,
and "how many tokens did I use?" gets them through ai_usage. Read through AT-SPI.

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
        # memory counts 1024 to a unit, as the system monitor does; the header gives the total
        memory = ("%.1f" % (total / 2**30)).removesuffix(".0") + " GB memory · up "
        self.assertTrue(any(memory in t for t in texts), (memory, texts))
        self.assertIn("What's using your computer", texts)

    def test_2_why_is_my_computer_slow(self):
        # A forgotten dev server: python's http.server in a git repository of the user.
        repo = os.path.join(self.desktop.home, "shop")
        subprocess.run(["git", "init", "-q", repo], check=True)
        server = subprocess.Popen(["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"], cwd=repo,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(server.wait)
        self.addCleanup(server.kill)
        port = int(re.search(r"port (\d+)", server.stdout.readline()).group(1))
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
        # The server is listed with its project and port.
        shop = [e for e in reply["servers"] if e["ports"] == [port]]
        self.assertEqual(len(shop), 1, reply["servers"])
        self.assertEqual(shop[0]["project"], "shop")
        self.assertEqual(shop[0]["command"], "python3")


    def test_3_a_claude_code_session_shows_its_tokens(self):
        # A Claude Code of the test: a real-shaped assistant turn appended to its session log in
        # the user's home, as the real program writes it.
        bin_dir = os.path.join(self.desktop.root, "fake-bin")
        os.makedirs(bin_dir, exist_ok=True)
        project = os.path.join(self.desktop.home, "projects", "site")
        os.makedirs(project, exist_ok=True)
        script = os.path.join(bin_dir, "claude")
        with open(script, "w") as f:
            f.write("""#!/bin/sh
key=$(pwd | sed 's/[^A-Za-z0-9]/-/g')
dir="$HOME/.claude/projects/$key"
mkdir -p "$dir"
now=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
printf '%s\\n' '{"type":"assistant","cwd":"'"$(pwd)"'","timestamp":"'"$now"'","requestId":"req_e2e","message":{"id":"msg_e2e","model":"claude-sonnet-4-5-20250929","usage":{"input_tokens":1234567,"cache_creation_input_tokens":0,"cache_read_input_tokens":0,"output_tokens":8910}}}' >> "$dir/session.jsonl"
""")
        os.chmod(script, 0o755)
        env = dict(os.environ, HOME=self.desktop.home, PATH=bin_dir + ":" + os.environ.get("PATH", ""))
        subprocess.run(["claude"], cwd=project, env=env, check=True)

        self.desktop.start([MIVEL, "mivel://dashboard?section=mac"], extra=ENV)
        wait_for("the computer page", computer_page, 40)
        wait_for("today's tokens on the coding-agents card",
                 lambda: "1.2M" in shown_texts(computer_page()) and "site   1.2M   $3.84" in shown_texts(computer_page()), 60)

        self.desktop.start([MIVEL], extra=ENV)
        wait_for("the panel", lambda: self.panel.find("text", name="Request"), 30)
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")
        self.desktop.xdotool("type", "--delay", "8", "How many tokens did I use? call ai_usage {}")
        self.desktop.xdotool("key", "Return")
        wait_for("the finished answer", lambda: self.panel.find("push button", name="Copy the answer"), 60)

        def tool_result():
            for request in panel_e2e.engine_requests(self.desktop.engine_log):
                for message in request.get("body", {}).get("messages", []):
                    if message.get("role") == "tool" and '"by_folder_7_days":' in str(message.get("content")):
                        return message["content"]
            return None
        text = wait_for("the ai_usage result the engine got", tool_result, 30)
        if not isinstance(text, str):
            text = "".join(part.get("text", "") for part in text)
        reply = json.loads(text)
        self.assertEqual(reply["today"]["total"], 1234567 + 8910)
        self.assertEqual(reply["by_folder_7_days"][0]["folder"], "site")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
