#!/usr/bin/python3
"""The work page's agents and a stubborn dev server in the real mivel binary on a private desktop
(see panel_e2e.py). Two stand-in Claude Code programs run in a project of the home: one waits for
the user (its transcript's last words ten minutes old), one works (its transcript written every
few seconds). Under Agents the waiting one stands in "Waiting for you" and the working one in
"Working". A python http.server that ignores SIGTERM runs in the same project: its "Stop it"
asks, and after the stop the page says it is still running instead of taking it for done, and
offers "Force it", which asks again and then ends it. The test acts only on what it started.
Read and driven through AT-SPI and the mouse.

Usage: work_agents_e2e.py MIVEL_BINARY"""
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from panel_e2e import Desktop, extents, wait_for  # noqa: E402

MIVEL = None


def git(repo, *args):
    subprocess.run(["git", "-c", "user.name=Me", "-c", "user.email=me@example.org", "-c", "commit.gpgsign=false",
                    "-c", "init.defaultBranch=main", "-C", repo, *args], check=True, capture_output=True)


def on_screen_nodes():
    for top in newuser.windows():
        for node in panel_e2e.nodes(top):
            if newuser.on_screen(node):
                yield node


def label(name):
    return next((n for n in on_screen_nodes() if n.getRoleName() == "label" and n.name == name), None)


def button(name):
    return next((n for n in on_screen_nodes() if n.getRoleName() == "push button" and n.name == name), None)


class WorkAgentsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.project = "orrery-%d" % os.getpid()
        cls.repo = os.path.join(d.home, cls.project)
        os.makedirs(cls.repo)
        git(cls.repo, "init", "-q")
        with open(os.path.join(cls.repo, "README"), "w") as f:
            f.write("orrery\n")
        git(cls.repo, "add", "-A")
        git(cls.repo, "commit", "-q", "-m", "Start the orrery")
        # The two agents' own folders inside the project, so each has its own name on its card.
        cls.waiting_folder = os.path.join(cls.repo, "waits-%d" % os.getpid())
        cls.working_folder = os.path.join(cls.repo, "works-%d" % os.getpid())
        os.makedirs(cls.waiting_folder)
        os.makedirs(cls.working_folder)
        # A server that ignores SIGTERM (an ignored signal stays ignored across exec).
        cls.server = subprocess.Popen(["/bin/sh", "-c", "trap '' TERM; exec /usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1"],
                                      cwd=cls.repo, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        cls.port = int(re.search(r"port (\d+)", cls.server.stdout.readline()).group(1))
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), engine=False)

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        cls.desktop.close()

    def stand_in_claude(self, folder, words, fresh):
        """A program named claude (a copy of sleep) running in `folder`, with the transcript the
        real one keeps for it; `fresh` keeps writing it (so it works), else it is ten minutes old
        (so it waits)."""
        bin_dir = os.path.join(self.desktop.root, "agent-bin")
        os.makedirs(bin_dir, exist_ok=True)
        claude = os.path.join(bin_dir, "claude")
        if not os.path.exists(claude):
            shutil.copy("/bin/sleep", claude)
        key = re.sub(r"[^A-Za-z0-9]", "-", folder)
        logs = os.path.join(self.desktop.home, ".claude", "projects", key)
        os.makedirs(logs, exist_ok=True)
        log = os.path.join(logs, "session.jsonl")
        with open(log, "w") as f:
            f.write(json.dumps({"type": "user", "message": {"content": "run the tests"}}) + "\n")
            f.write(json.dumps({"type": "assistant", "message": {"content": [{"type": "text", "text": words}]}}) + "\n")
        if fresh:
            stop = threading.Event()

            def keep_writing():
                while not stop.wait(3):
                    os.utime(log, None)
            writer = threading.Thread(target=keep_writing, daemon=True)
            writer.start()
            self.addCleanup(stop.set)
        else:
            old = time.time() - 600
            os.utime(log, (old, old))
        agent = subprocess.Popen([claude, "3600"], cwd=folder)
        self.addCleanup(agent.wait)
        self.addCleanup(agent.kill)
        return agent

    def pick_part(self, title, effect, timeout=60):
        def tab():
            return next((n for n in on_screen_nodes() if n.getRoleName() in ("page tab", "push button")
                         and (n.name or "").startswith(title)), None)
        self.user.click_until("the %s part" % title, tab, effect, timeout)

    def column_of(self, folder):
        """Which column's header stands above the agent card named `folder`: of the column titles
        on screen above the card's name and left of it, the one farthest right."""
        name = label(os.path.basename(folder))
        if name is None:
            return None
        x, y = extents(name)[0], extents(name)[1]
        best, at = None, None
        for node in on_screen_nodes():
            if node.getRoleName() not in ("label", "heading") or node.name not in ("Waiting for you", "Working", "Done today"):
                continue
            hx, hy = extents(node)[0], extents(node)[1]
            if hy < y - 30 and hx <= x + 40 and (at is None or (hx, hy) > at):
                best, at = node.name, (hx, hy)
        return best

    def test_agents_stand_in_their_columns_and_a_stubborn_server_is_said_and_forced(self):
        user = self.user
        waiting = self.stand_in_claude(self.waiting_folder, "Shall I push the orrery?", fresh=False)
        working = self.stand_in_claude(self.working_folder, "Running the test suite now.", fresh=True)
        user.open_link("mivel://dashboard?section=work")

        # Both columns, each agent in its own.
        self.pick_part("Agents", lambda: label(os.path.basename(self.waiting_folder)) and label(os.path.basename(self.working_folder)))
        try:
            wait_for("the waiting agent under Waiting for you", lambda: self.column_of(self.waiting_folder) == "Waiting for you", 60)
        except AssertionError:
            user.shot("work-agents.png")
            raise AssertionError("columns: %s, %s among %s" % (self.column_of(self.waiting_folder), self.column_of(self.working_folder),
                                                              newuser.names_in_windows()))
        wait_for("the working agent under Working", lambda: self.column_of(self.working_folder) == "Working", 60)
        names = newuser.names_in_windows()
        self.assertIn("Shall I push the orrery?", names)
        self.assertIsNotNone(button("Stop Claude Code in %s" % os.path.basename(self.waiting_folder)))
        self.assertIsNotNone(button("Stop Claude Code in %s" % os.path.basename(self.working_folder)))
        self.assertIsNone(waiting.poll())
        self.assertIsNone(working.poll())

        # The server's Stop it, under Focus on its project's tile: asked, confirmed, refused.
        server_row = "python3 · port %d" % self.port
        self.pick_part("Focus", lambda: label(server_row))

        def stop_beside():
            row = label(server_row)
            if row is None:
                return None
            box = extents(row)
            near = [n for n in on_screen_nodes() if n.getRoleName() == "push button" and n.name == "Stop it"
                    and abs((extents(n)[1] + extents(n)[3] / 2) - (box[1] + box[3] / 2)) < 12 and extents(n)[0] > box[0]]
            return min(near, key=lambda n: extents(n)[0]) if near else None
        asking = "python3 in %s, on port %d." % (self.project, self.port)
        user.click_until("the server's question", stop_beside, lambda: asking in newuser.names_in_windows(), 20)

        def dialog_stop():
            if asking not in newuser.names_in_windows():
                return None
            cancel = button("Cancel")
            if cancel is None:
                return None
            row = extents(cancel)
            near = [n for n in on_screen_nodes() if n.getRoleName() == "push button" and n.name == "Stop it"
                    and abs((extents(n)[1] + extents(n)[3] / 2) - (row[1] + row[3] / 2)) < 12]
            return min(near, key=lambda n: abs(extents(n)[0] - row[0])) if near else None
        user.click_until("the stop", dialog_stop, lambda: asking not in newuser.names_in_windows(), 20)
        still = "python3 is still running — it didn't stop when asked."
        wait_for("the refusal said", lambda: still in newuser.names_in_windows(), 30)
        self.assertIsNone(self.server.poll(), "the server was ended without forcing")
        self.assertNotIn(still.replace("still running", "stopped"), newuser.names_in_windows())

        # Force asks first, then ends it.
        user.click_until("Force it", lambda: button("Force it"), lambda: label("Force python3 to stop?"), 20)
        self.assertIsNone(self.server.poll())
        user.click_until("Force stop", lambda: button("Force stop"), lambda: self.server.poll() is not None, 20)
        # A row that left stays in its place, greyed, while the pointer is on its tile.
        self.desktop.xdotool("mousemove", "2", "2")
        wait_for("the server gone from the page", lambda: label(server_row) is None, 30)
        wait_for("the refusal gone", lambda: still not in newuser.names_in_windows(), 30)
        self.assertIsNone(waiting.poll(), "an agent was stopped")
        self.assertIsNone(working.poll(), "an agent was stopped")


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
