#!/usr/bin/python3
"""`mivel --mcp` as an AI app runs it, with the real mivel binary on a private desktop (see
panel_e2e.py): the app it starts stays in the background and quits when its last client
leaves, unless the user opened its panel; a piped request gets its reply before the bridge
ends; and while sharing is off, the refusal says how to turn it on, and doing what it says works.

Usage: mcp_background_e2e.py MIVEL_BINARY"""
import json
import os
import signal
import subprocess
import sys
import time
import unittest

from panel_e2e import Desktop, wait_for
import newuser
from newuser import find

SHARING_SWITCH = "Let my other AI apps use Mivel's memory"

MIVEL = None
SETTINGS = "config/Mivan/com.daliq.mivan.assistant.json"
INITIALIZE = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                         "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                                    "clientInfo": {"name": "e2e-client", "version": "1"}}})


class McpBackgroundEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        # A new user's first start with the first-run window skipped and the mail question answered
        # (no later start asks it over the settings); then the app ends, as the cases start with
        # none running.
        cls.app, cls.user = newuser.ready(cls.desktop, MIVEL, engine=False, consent=False)
        cls.end_app(cls.app)

    @staticmethod
    def end_app(app):
        app.terminate()
        app.wait(30)

    @classmethod
    def tearDownClass(cls):
        for pid in cls.apps():
            os.kill(pid, signal.SIGTERM)
        cls.desktop.close()

    def setUp(self):
        wait_for("no Mivel from an earlier case", lambda: not self.apps(), 30)

    @classmethod
    def apps(cls):
        """The pids of the Mivel apps of this desktop's home."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    argv = f.read().split(b"\0")
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environ = f.read().split(b"\0")
                with open("/proc/%s/stat" % entry) as f:
                    zombie = f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except OSError:
                continue
            if zombie or os.path.realpath(argv[0].decode()) != os.path.realpath(MIVEL):
                continue
            if b"--mcp" in argv or b"--mcp-bridge" in argv:
                continue
            if ("HOME=" + cls.desktop.home).encode() in environ:
                found.append(int(entry))
        return found

    def visible_windows(self, pid):
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                              env=self.desktop.env, capture_output=True, text=True, timeout=30)
        return done.stdout.split()

    def settings_file(self):
        return os.path.join(self.desktop.home, SETTINGS)

    def stored(self):
        try:
            with open(self.settings_file()) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def share_memory(self):
        """Sharing turned on as a person does: Mivel started, Settings › AI opened by its link, the
        switch turned on; then the app ends again."""
        if self.stored().get("ext.enabled") is True:
            return
        app = self.user.start()
        try:
            wait_for("the panel", lambda: find("text", name="Request"), 40)
            window = self.user.open_settings("ai")
            self.user.set_switch(lambda: find("check box", name=SHARING_SWITCH, window=window), True,
                                 ("ext.enabled", True))
            self.user.close_window(window)
        finally:
            self.end_app(app)

    def piped(self, line):
        """`printf LINE | mivel --mcp`: the bridge's output, once it has ended by itself."""
        done = subprocess.run([MIVEL, "--mcp"], input=line.encode(), env=self.desktop.env,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return [json.loads(out) for out in done.stdout.decode().splitlines() if out.strip()]

    def reply(self, messages, id):
        for message in messages:
            if message.get("id") == id:
                return message
        self.fail("no reply to request %r in %r" % (id, messages))

    def test_1_the_refusal_says_how_to_turn_sharing_on_and_that_works(self):
        # A new user's: not shared.
        self.assertNotEqual(self.stored().get("ext.enabled"), True)
        refused = self.reply(self.piped(INITIALIZE + "\n"), 1)
        message = refused["error"]["message"]
        self.assertEqual(refused["error"]["code"], -32001, refused)
        # It says where the switch is: the section of the AI tab that holds it.
        self.assertEqual(message, "Mivel's memory isn't shared with other apps. "
                                  "Turn it on in Mivel \u2192 Settings \u2192 AI \u2192 Your other AIs.")
        wait_for("the app started for the refused bridge to quit", lambda: not self.apps(), 30)
        # Doing what it says, as a person: the switch goes on, and the next start shares.
        self.share_memory()
        self.assertIs(self.stored().get("ext.enabled"), True)
        wait_for("no Mivel running", lambda: not self.apps(), 30)
        shared = self.reply(self.piped(INITIALIZE + "\n"), 1)
        self.assertEqual(shared["result"]["serverInfo"]["name"], "mivan-memory", shared)

    def test_2_a_piped_request_is_answered_and_the_background_app_quits_after(self):
        self.share_memory()
        wait_for("no Mivel running", lambda: not self.apps(), 30)
        started = time.monotonic()
        # The last request has no line feed, as `printf` without \n sends it.
        replies = self.piped(INITIALIZE)
        self.assertEqual(self.reply(replies, 1)["result"]["serverInfo"]["name"], "mivan-memory")
        apps = self.apps()
        self.assertEqual(len(apps), 1, "one app, started by the bridge")
        # In the background: no window comes forward while it serves.
        time.sleep(1.5)
        self.assertEqual(self.visible_windows(apps[0]), [], "the background app showed a window")
        # Its last client left with the bridge: it quits a few seconds later by itself.
        wait_for("the background app to quit", lambda: not self.apps(), 30)
        self.assertLess(time.monotonic() - started, 40)
        self.assertFalse(os.path.exists(os.path.join(self.desktop.home, "data/Mivan/mcp.sock")),
                         "the socket file stayed behind")

    def test_3_once_the_user_opens_its_panel_the_app_stays(self):
        self.share_memory()
        wait_for("no Mivel running", lambda: not self.apps(), 30)
        bridge = subprocess.Popen([MIVEL, "--mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, env=self.desktop.env)
        try:
            bridge.stdin.write((INITIALIZE + "\n").encode())
            bridge.stdin.flush()
            self.assertEqual(json.loads(bridge.stdout.readline())["id"], 1)
            app = wait_for("the background app", self.apps, 20)[0]
            # The user starts Mivel: the running app brings its panel forward.
            subprocess.run([MIVEL], env=self.desktop.env, timeout=30, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for("the panel", lambda: self.visible_windows(app), 20)
        finally:
            bridge.stdin.close()
            bridge.wait(30)
        time.sleep(10)  # twice the time a background app waits after its last client
        self.assertEqual(self.apps(), [app], "the app quit though the user had opened its panel")
        os.kill(app, signal.SIGTERM)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
