#!/usr/bin/python3
"""The work page in the real mivel binary on a private desktop (see panel_e2e.py), as a new user
meets it: a git repository in the home, with one commit and uncommitted changes, and python's
http.server left running in it (its folder's name is the test's own: another run of this test on the
same machine has another). The dashboard's work page by its link shows the repository as a
project under Focus with where it stands, its last commit, its git line (branch, age, uncommitted files) and the server with its port; the
server's "Stop it" asks first, Cancel leaves it running, and the dialog's "Stop it" ends it. A
stand-in Claude Code waiting in the repository is listed under Agents with its transcript's last words as
plain text, and its Stop asks before the agent is ended; its lane of the day shows it running, then
ended. Another stand-in Claude Code, older and so listed first, keeps running: the test acts only
on the rows of what it started, and only after the question names them.
Read and driven through AT-SPI and the mouse.

Usage: work_e2e.py MIVEL_BINARY"""
import json
import os
import re
import shutil
import subprocess
import sys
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


class WorkEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.folder = "atlas-%d" % os.getpid()
        cls.repo = os.path.join(d.home, cls.folder)
        os.makedirs(cls.repo)
        git(cls.repo, "init", "-q")
        with open(os.path.join(cls.repo, "index.html"), "w") as f:
            f.write("<h1>Atlas</h1>\n")
        git(cls.repo, "add", "-A")
        git(cls.repo, "commit", "-q", "-m", "First page of the atlas")
        with open(os.path.join(cls.repo, "index.html"), "a") as f:
            f.write("<p>more</p>\n")
        with open(os.path.join(cls.repo, "notes.txt"), "w") as f:
            f.write("to do\n")
        cls.server = subprocess.Popen(["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"], cwd=cls.repo,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        cls.port = int(re.search(r"port (\d+)", cls.server.stdout.readline()).group(1))
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), engine=False)

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        cls.desktop.close()

    def server_label(self):
        for top in newuser.windows():
            for node in panel_e2e.nodes(top):
                if node.name == "python3 · port %d" % self.port and newuser.on_screen(node):
                    return node
        return None

    def stop_button_beside(self, label):
        """The "Stop it" button on the server's own row."""
        row = extents(label)
        best = None
        for top in newuser.windows():
            for node in panel_e2e.nodes(top):
                if node.getRoleName() == "push button" and node.name == "Stop it" and newuser.on_screen(node):
                    box = extents(node)
                    if abs((box[1] + box[3] / 2) - (row[1] + row[3] / 2)) < 12 and box[0] > row[0]:
                        if best is None or box[0] < extents(best)[0]:
                            best = node
        return best

    def asking_about_our_server(self):
        return "python3 in %s, on port %d." % (self.folder, self.port) in newuser.names_in_windows()

    def ask_to_stop_our_server(self):
        """Clicks the Stop it beside this test's server until the question names its port. Other
        programs' servers (the machine's other tests among them) come and go in the same list and
        move its rows: a click can land on a neighbour's Stop it, whose question is cancelled."""
        for attempt in range(4):
            self.user.click_until("the question", lambda: self.stop_button_beside(self.server_label()),
                                  lambda: self.dialog_button("Cancel"), 20)
            if self.asking_about_our_server():
                return
            self.user.click_until("the cancel of another server's question", lambda: self.dialog_button("Cancel"),
                                  lambda: not newuser.find("label", name="Stop python3?"), 20)
        raise AssertionError("the question never named this test's server: %s" % newuser.names_in_windows())

    def pick_part(self, title, effect, timeout=60):
        """Clicks a part on the work page's bar (its label carries counts: "Agents · 1 waiting")
        until `effect` holds."""
        def tab():
            for top in newuser.windows():
                for node in panel_e2e.nodes(top):
                    if node.getRoleName() in ("page tab", "push button") and (node.name or "").startswith(title) \
                            and newuser.on_screen(node):
                        return node
            return None
        self.user.click_until("the %s part" % title, tab, effect, timeout)

    @staticmethod
    def dialog_stop_it():
        """The question's "Stop it", right beside its Cancel. A row's "Stop it" under the dialog can
        share the Cancel's line, but lies outside the dialog, where a click closes the question. Any
        Cancel on screen counts: the dashboard may hold others."""
        buttons = [node for top in newuser.windows() for node in panel_e2e.nodes(top)
                   if node.getRoleName() == "push button" and newuser.on_screen(node)]
        cancels = [extents(node) for node in buttons if node.name == "Cancel"]
        best, gap = None, None
        for node in buttons:
            if node.name != "Stop it":
                continue
            box = extents(node)
            for row in cancels:
                if abs((box[1] + box[3] / 2) - (row[1] + row[3] / 2)) >= 12:
                    continue
                apart = max(row[0] - (box[0] + box[2]), box[0] - (row[0] + row[2]))
                if 0 <= apart < 40 and (gap is None or apart < gap):
                    best, gap = node, apart
        return best

    def dialog_button(self, name):
        return newuser.find("push button", name=name) if newuser.find("label", name="Stop python3?") else None

    def test_a_repository_with_its_server_is_a_project_and_the_server_stops_after_asking(self):
        user = self.user
        user.open_link("mivel://dashboard?section=work")
        # The projects are listed under Focus.
        try:
            self.pick_part("Focus", self.server_label)
        except AssertionError:
            user.shot("work-page.png")
            raise AssertionError("no server row among %s" % newuser.names_in_windows())
        names = newuser.names_in_windows()
        self.assertIn(self.folder, names)
        self.assertIn("\u201cFirst page of the atlas\u201d", names)
        # Where it stands (it moved: two files not committed) and its git line.
        self.assertIn("2 files changed, not committed", names)
        self.assertTrue(any(n.startswith("main · ") and n.endswith(" · 2 changed") for n in names), names)

        # Stop it asks; Cancel leaves the server running.
        self.ask_to_stop_our_server()
        user.click_until("the cancel", lambda: self.dialog_button("Cancel"), lambda: not newuser.find("label", name="Stop python3?"), 20)
        self.assertIsNone(self.server.poll())

        # Asked again and confirmed: the server ends and leaves the page.
        self.ask_to_stop_our_server()
        user.click_until("the stop", lambda: self.dialog_stop_it() if self.asking_about_our_server() else None,
                         lambda: self.server.poll() is not None, 20)
        # A row that left stays in its place, greyed, while the pointer is on its tile.
        self.desktop.xdotool("mousemove", "2", "2")
        wait_for("the server gone from the page", lambda: self.server_label() is None, 30)

    def stand_in_claude(self, folder, words):
        """A stand-in Claude Code: a program named claude (a copy of sleep) running in `folder`, and
        the transcript the real one keeps for it, its last words an assistant's, written ten
        minutes ago (so it waits for the user)."""
        bin_dir = os.path.join(self.desktop.root, "agent-bin")
        os.makedirs(bin_dir, exist_ok=True)
        claude = os.path.join(bin_dir, "claude")
        if not os.path.exists(claude):
            shutil.copy("/bin/sleep", claude)
        key = re.sub(r"[^A-Za-z0-9]", "-", folder)
        logs = os.path.join(self.desktop.home, ".claude", "projects", key)
        os.makedirs(logs, exist_ok=True)
        with open(os.path.join(logs, "session.jsonl"), "w") as f:
            f.write(json.dumps({"type": "user", "message": {"content": "run the tests"}}) + "\n")
            f.write(json.dumps({"type": "assistant", "message": {"content": [{"type": "text", "text": words}]}}) + "\n")
        old = time.time() - 600
        os.utime(os.path.join(logs, "session.jsonl"), (old, old))
        agent = subprocess.Popen([claude, "3600"], cwd=folder)
        self.addCleanup(agent.wait)
        self.addCleanup(agent.kill)
        return agent

    def named(self, name):
        """The node of that name in Mivel's windows, on screen or scrolled away."""
        for top in newuser.windows():
            for node in panel_e2e.nodes(top):
                if node.name == name:
                    return node
        return None

    def agent_folder_label(self, folder):
        for top in newuser.windows():
            for node in panel_e2e.nodes(top):
                if node.getRoleName() == "label" and node.name == folder and newuser.on_screen(node):
                    return node
        return None

    def stop_button_of_agent(self, folder):
        """The Stop button on the agent row of `folder`: by its name where the row's button names
        its agent, else the "Stop" on the line of the row's folder."""
        named = newuser.find("push button", name="Stop Claude Code in %s" % folder)
        if named is not None:
            return named
        label = self.agent_folder_label(folder)
        if label is None:
            return None
        row = extents(label)
        best = None
        for top in newuser.windows():
            for node in panel_e2e.nodes(top):
                if node.getRoleName() == "push button" and node.name == "Stop" and newuser.on_screen(node):
                    box = extents(node)
                    if abs((box[1] + box[3] / 2) - (row[1] + row[3] / 2)) < 12 and box[0] > row[0]:
                        if best is None or box[0] < extents(best)[0]:
                            best = node
        return best

    @staticmethod
    def agent_question():
        """The open question about stopping a Claude Code ("Stop Claude Code in atlas?"), or None.
        A node without children reads as false: compare with None."""
        for top in newuser.windows():
            for node in panel_e2e.nodes(top):
                name = node.name or ""
                if node.getRoleName() == "label" and name.startswith("Stop Claude Code") and name.endswith("?") \
                        and newuser.on_screen(node):
                    return node
        return None

    def scrolled_into_view(self, finder):
        """The control `finder` gives, once the page holding it is scrolled (with the wheel) until it
        is inside its window; None while there is none."""
        for _ in range(40):
            node = finder()
            box = extents(node) if node is not None else None
            if box is None:
                return None  # none yet, or it went while it was asked where it is
            x, y, w, h = box
            frames = [extents(top) for top in newuser.windows() if extents(top)]
            frames = [f for f in frames if f[2] > 0 and f[3] > 0 and f[0] <= x < f[0] + f[2]]
            if not frames:
                return None
            fx, fy, fw, fh = max(frames, key=lambda f: f[2] * f[3])
            if y >= fy + 60 and y + h <= fy + fh - 4:
                return node
            # Other agents of the user (of other runs on the machine too) can make the page long: a
            # control more than a window away is neared five notches a turn, each turn a read of
            # the whole page.
            far = y + h > fy + 2 * fh or y < fy - fh
            self.desktop.xdotool("mousemove", str(fx + fw // 2), str(fy + fh // 2), "click", "--repeat",
                                 "5" if far else "1", "5" if y + h > fy + fh - 4 else "4")
            time.sleep(0.2)
        return None

    def asking_to_stop_agent(self, folder):
        names = newuser.names_in_windows()
        return "Stop Claude Code in %s?" % folder in names \
            and "Whatever it's in the middle of stops." in names

    def agent_dialog_button(self, name):
        return newuser.find("push button", name=name) if self.agent_question() is not None else None

    def ask_to_stop_our_agent(self):
        """Clicks the Stop on this test's agent row until the question names its folder; a question
        about another agent (rows move as agents come and go) is cancelled."""
        for attempt in range(4):
            self.user.click_until("the agent's question",
                                  lambda: self.scrolled_into_view(lambda: self.stop_button_of_agent(self.folder)),
                                  lambda: self.agent_question() is not None, 20)
            if self.asking_to_stop_agent(self.folder):
                return
            self.user.click_until("the cancel of another agent's question", lambda: self.agent_dialog_button("Cancel"),
                                  lambda: self.agent_question() is None, 20)
        raise AssertionError("the question never named this test's agent: %s" % newuser.names_in_windows())

    def test_b_a_waiting_coding_agent_is_quoted_and_stops_after_asking(self):
        # Another Claude Code of the same user, started first: listed above the test's own.
        other_folder = "orbit-%d" % os.getpid()
        other_repo = os.path.join(self.desktop.home, other_folder)
        os.makedirs(other_repo, exist_ok=True)
        other = self.stand_in_claude(other_repo, "Shall I tidy the imports?")
        time.sleep(1.1)
        agent = self.stand_in_claude(self.repo, "The tests pass.\nShall I push <b>main</b>?")

        user = self.user
        user.open_link("mivel://dashboard?section=work")
        self.pick_part("Agents", lambda: self.agent_folder_label(self.folder) is not None
                       and self.agent_folder_label(other_folder) is not None)
        # Its words, as plain text, once it waits.
        wait_for("its last words", lambda: "The tests pass. Shall I push <b>main</b>?" in newuser.names_in_windows(), 60)

        # Today's lanes hold it while it runs.
        lane = "Claude Code in %s" % self.folder
        # The day's lanes stand below the agents' columns: scrolled to.
        wait_for("its lane today", lambda: self.scrolled_into_view(lambda: self.named(lane + ", running")), 60)

        # Cancel leaves it running; asked again and confirmed, it ends and the other one doesn't.
        self.ask_to_stop_our_agent()
        user.click_until("the cancel", lambda: self.agent_dialog_button("Cancel"), lambda: self.agent_question() is None, 20)
        self.assertIsNone(agent.poll())
        self.ask_to_stop_our_agent()
        user.click_until("the stop",
                         lambda: self.dialog_stop_it() if self.asking_to_stop_agent(self.folder) else None,
                         lambda: agent.poll() is not None, 20)
        self.desktop.xdotool("mousemove", "2", "2")
        wait_for("the agent gone from the page", lambda: self.agent_folder_label(self.folder) is None, 30)
        self.assertIsNone(other.poll(), "the other agent was stopped")
        self.assertIsNotNone(self.agent_folder_label(other_folder), "the other agent left the page")
        # Its lane stays, ended, and is kept in "work.agentDay" with its pid.
        wait_for("its lane ended", lambda: self.scrolled_into_view(lambda: self.named(lane + ", finished")), 30)

        def stored_lane():
            try:
                with open(os.path.join(self.desktop.home, "config/Mivan/com.daliq.mivan.assistant.json")) as f:
                    lanes = json.loads(json.load(f).get("work.agentDay", "[]"))
            except (OSError, ValueError):
                return None
            return next((lane for lane in lanes if lane.get("pid") == agent.pid and "ended" in lane), None)
        kept = wait_for("its lane kept", stored_lane, 30)
        self.assertEqual(kept["kind"], "Claude Code")
        self.assertEqual(kept["folder"], self.folder)
        self.assertTrue(all(span["to"] >= span["from"] for span in kept["segments"]), kept)
        self.assertIsNone(other.poll(), "the other agent was stopped")

if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
