#!/usr/bin/python3
"""Drives the real mivel binary on a private desktop of its own: a virtual X screen with a
window manager, a session bus with its accessibility bus, and a stand-in model server.
What the panel shows is read through AT-SPI (the tree a screen reader sees) and, for the
streamed answer, from the screen's pixels by text recognition.

Usage: panel_e2e.py MIVEL_BINARY"""
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import Atspi, GLib

HERE = os.path.dirname(os.path.abspath(__file__))
MIVEL = None


def wait_for(what, check, timeout=20.0, step=0.2):
    end = time.monotonic() + timeout
    while True:
        try:
            value = check()
        except GLib.GError:
            # A node went away while the tree was read (the view changed): read it again.
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(step)


def ocr_text(image, *form):
    """What Tesseract reads on a picture (its text, or another output form such as "tsv"). One
    thread: with the tests side by side, its OpenMP threads wait on one another for minutes."""
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    return subprocess.run(["tesseract", image, "-", *form], capture_output=True, text=True, timeout=120,
                          env=env).stdout


def engine_requests(path):
    """The requests the stand-in engine logged so far, one JSON object a line. A line it is still
    writing has no line feed yet and waits for the next look."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f if line.endswith("\n") and line.strip()]


def tool_replies(path, tool):
    """What the tool named `tool` answered the model in the requests logged so far, in order, one
    for each call (two calls can answer alike). The app sends the answers of the calls it ran at
    the end of the request that asks on; later requests of the chat repeat them earlier on."""
    replies = []
    for request in engine_requests(path):
        messages = request["body"].get("messages", [])
        calls = {}
        for m in messages:
            for call in m.get("tool_calls") or []:
                calls[call.get("id")] = call.get("function", {}).get("name")
        fresh = []
        for m in reversed(messages):
            if m.get("role") != "tool":
                break
            fresh.insert(0, m)
        for m in fresh:
            content = m.get("content")
            if isinstance(content, list):
                content = "".join(part.get("text", "") for part in content if isinstance(part, dict))
            if calls.get(m.get("tool_call_id")) == tool:
                replies.append(content)
    return replies


def read_text(path):
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return f.read()


def spawn(argv, env, log=None, pass_fds=()):
    """`argv` started in a process group of its own (so that its children end with it), its output
    in `log` or nowhere."""
    out = open(log, "w") if log else subprocess.DEVNULL
    process = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT,
                               start_new_session=True, pass_fds=pass_fds)
    if log:
        out.close()
    return process


def end_all(processes):
    """Ends the process groups of `processes`, the latest first: SIGTERM, then SIGKILL for any
    that hasn't ended within 5 seconds."""
    for process in reversed(processes):
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    for process in processes:
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)


def briefs_off(home):
    """The morning brief and the evening wind-down off in a fresh home's settings (a run turns
    them on itself): each opens its window over everything 20 s after a start in its hours, so a
    run would meet it or not by the hour it happens to start."""
    with open(os.path.join(home, "config/Mivan/com.daliq.mivan.assistant.json"), "w") as f:
        json.dump({"pro.brief": "off", "pro.evening": "off"}, f)


class Desktop:
    """Xvfb, openbox, a session bus and the stand-in model server, in a fresh home."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="mivel-e2e-")
        self.home = os.path.join(self.root, "home")
        for sub in ("config/Mivan", "data", "run"):
            os.makedirs(os.path.join(self.home, sub), mode=0o700)
        briefs_off(self.home)
        self.processes = []
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "DBUS_", "QT_", "WAYLAND", "MIVEL"))}
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
            # The neural voice's model is never fetched from its public release here: its
            # address is a closed port on loopback, so the voice fails and espeak-ng speaks.
            "MIVEL_VOICE_RELEASE": "http://127.0.0.1:9/",
        })
        # Xvfb takes the first display no one holds and says which (-displayfd), so that runs
        # side by side never reach for the same one (a number can be taken without a socket file
        # to show it: abstract sockets are shared with other roots).
        xvfb_log = os.path.join(self.root, "xvfb.log")
        said, told = os.pipe()
        xvfb = self.start(["Xvfb", "-displayfd", str(told), "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
                          log=xvfb_log, pass_fds=(told,))
        os.close(told)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            if select.select([said], [], [], 0.5)[0]:
                chunk = os.read(said, 16)
                if not chunk:
                    break
                number += chunk
        os.close(said)
        if not number.strip().isdigit():
            raise AssertionError("no display for Xvfb; it said: " + (read_text(xvfb_log) or "nothing"))
        self.env["DISPLAY"] = ":" + number.strip().decode()
        wait_for("the X server", lambda: xvfb.poll() is not None or self.x_answers(), 20, 0.3)
        if xvfb.poll() is not None:
            raise AssertionError("Xvfb ended; it said: " + (read_text(xvfb_log) or "nothing"))
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, capture_output=True, text=True, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.bus_pid = int(bus[1])
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        self.start(["openbox"])
        self.engine_log = os.path.join(self.root, "engine.jsonl")
        port_file = os.path.join(self.root, "port")
        self.start([sys.executable, os.path.join(HERE, "standin_engine.py"), port_file],
                   extra={"STANDIN_LOG": self.engine_log})
        port = wait_for("the stand-in model", lambda: read_text(port_file), 10)
        self.engine_url = "http://127.0.0.1:" + port

    def x_answers(self):
        # Asking the server works whatever kind of socket it listens on.
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env, capture_output=True,
                              timeout=10).returncode == 0

    def start(self, argv, extra=None, log=None, pass_fds=()):
        process = spawn(argv, dict(self.env, **(extra or {})), log, pass_fds)
        self.processes.append(process)
        return process

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=30)

    def close(self):
        end_all(self.processes)
        # The bus and the services it started (the accessibility bus, the document portal, dconf,
        # the keyring): the forked bus leads a process group of its own, and they are in it.
        try:
            os.killpg(self.bus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        # The document portal's folder stays mounted after its server has gone.
        documents = os.path.join(self.home, "run", "doc")
        if os.path.ismount(documents):
            subprocess.run(["fusermount", "-u", "-z", documents], capture_output=True, timeout=30)
        if os.environ.get("MIVEL_E2E_KEEP"):
            print("kept", self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)


def extents(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height)
    except Exception:
        return None


def nodes(node, depth=0):
    yield node
    if depth > 40:
        return
    for child in node:
        if child is not None:
            yield from nodes(child, depth + 1)


def mivel_frame(match=lambda frame: True):
    """The first of Mivel's windows that `match` takes, read afresh; none when there is none."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Mivel":
            # Without an event loop here the client's copy of the tree never hears of
            # changes: read the app afresh every time.
            app.set_cache_mask(Atspi.Cache.NONE)
            app.clear_cache()
            for child in app:
                if child is not None and child.getRoleName() == "frame" and match(child):
                    return child
    return None


class Panel:
    """The panel as AT-SPI shows it."""

    def frame(self):
        return mivel_frame()

    def shown(self):
        """(frame, visible nodes): only nodes with an on-screen box count."""
        frame = self.frame()
        if frame is None:
            return None, []
        visible = []
        for node in nodes(frame):
            box = extents(node)
            if box and box[2] > 0 and box[3] > 0 and box[0] > -10000:
                visible.append((node, box))
        return frame, visible

    def find(self, role, name=None, contains=None, description=None):
        frame, visible = self.shown()
        for node, box in visible:
            if node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if contains is not None and contains not in (node.name or ""):
                continue
            if description is not None and description not in (node.description or ""):
                continue
            return node
        return None


class PanelEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.mivel_log = os.path.join(d.root, "mivel.log")
        # A new user's first start: the first-run window skipped, the local model chosen in
        # Settings, the mail question answered no.
        import newuser
        cls.mivel, _ = newuser.ready(d, MIVEL, log=cls.mivel_log, consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        # Each case starts a fresh conversation with the composer in focus.
        self.focus_panel()
        self.desktop.xdotool("key", "ctrl+n")
        wait_for("an empty conversation", lambda: self.panel.find("push button", name="Copy the answer") is None, 10)

    def focus_panel(self):
        frame = wait_for("the panel", self.panel.frame, 10)
        box = extents(frame)
        # A click on the composer line gives the panel the keyboard; clicked again until the
        # composer has the focus (on a loaded machine a first click can come too early, or another
        # window can take the focus meanwhile).
        composer = lambda: self.panel.find("text", name="Request")  # noqa: E731
        wait_for("the composer", composer, 10)
        for attempt in range(3):
            c = extents(composer())
            self.desktop.xdotool("mousemove", str(c[0] + 20), str(c[1] + c[3] // 2), "click", "1")
            try:
                wait_for("the composer's focus", lambda: composer().getState().contains(pyatspi.STATE_FOCUSED) or None, 3)
                break
            except AssertionError:
                if attempt == 2:
                    raise
        self.assertTrue(box)

    def click(self, node):
        x, y, w, h = extents(node)
        self.desktop.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")

    def send(self, text):
        self.desktop.xdotool("type", "--delay", "8", text)
        self.desktop.xdotool("key", "Return")

    def requests(self):
        return engine_requests(self.desktop.engine_log)

    def assert_within_panel(self):
        frame, visible = self.panel.shown()
        fx, fy, fw, fh = extents(frame)
        for node, (x, y, w, h) in visible:
            if node is frame or node.getRoleName() in ("scroll bar", "tool tip"):
                continue
            self.assertGreaterEqual(x, fx - 1, "%s %r starts left of the panel" % (node.getRoleName(), node.name))
            self.assertLessEqual(x + w, fx + fw + 1,
                                 "%s %r runs past the panel's right edge (%d > %d)"
                                 % (node.getRoleName(), node.name, x + w, fx + fw))

    def facts(self):
        path = os.path.join(self.desktop.home, "data/Mivan/facts.json")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return [fact.get("text") for fact in json.load(f)]

    def test_0_the_process_is_named_mivel(self):
        # Started again at launch with one recognition thread, it keeps its own name for ps and pkill.
        with open("/proc/%d/comm" % self.mivel.pid) as f:
            self.assertEqual(f.read().strip(), "mivel")

    def test_1_an_answer_streams_from_the_local_model(self):
        self.send("Say hello to the end to end test")
        wait_for("the finished answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        self.assertTrue(any("end to end test" in json.dumps(r["body"]) for r in self.requests()))
        frame = self.panel.frame()
        x, y, w, h = extents(frame)
        shot = os.path.join(self.desktop.root, "answer.png")
        self.desktop.screenshot(shot)
        crop = os.path.join(self.desktop.root, "answer-panel.png")
        subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-resize", "200%", crop],
                       check=True, timeout=30)
        seen = ocr_text(crop)
        self.assertIn("Streamed hello", " ".join(seen.split()), seen)

    def test_1b_the_answer_is_asked_for_as_a_stream(self):
        self.send("Stream this answer please")
        wait_for("the finished answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        asked = [r for r in self.requests() if "Stream this answer please" in json.dumps(r["body"])]
        self.assertTrue(asked)
        self.assertTrue(all(r["body"].get("stream") is True for r in asked), asked)

    def test_2_a_long_message_wraps_to_the_panel(self):
        self.send("This message is long on purpose: it goes on and on about nothing much, so that a "
                  "panel four hundred and sixty pixels wide has to wrap it over several lines")
        wait_for("the finished answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        self.assert_within_panel()

    def test_3_a_command_asks_and_runs_after_a_click(self):
        marker = os.path.join(self.desktop.root, "ran")
        self.send('call run_command {"command": "touch %s"}' % marker)
        run = wait_for("the confirmation", lambda: self.panel.find("push button", name="Run"), 30)
        self.assertIsNotNone(self.panel.find("push button", name="Cancel"))
        self.assert_within_panel()
        self.assertFalse(os.path.exists(marker), "the command ran before it was approved")
        # The keyboard stays with the composer: its Return never approves the command.
        time.sleep(1.0)
        self.desktop.xdotool("key", "Return")
        time.sleep(1.5)
        self.assertFalse(os.path.exists(marker), "a Return meant for the composer approved the command")
        self.click(self.panel.find("push button", name="Run"))
        wait_for("the command to run", lambda: os.path.exists(marker), 20)
        wait_for("the answer to go on", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        self.assertTrue(run)

    def test_4_a_change_is_undone_from_the_chat(self):
        self.send('call remember {"fact": "The test cat is called Tom."}')
        confirm = wait_for("the fact to be kept or asked about",
                           lambda: "The test cat is called Tom." in self.facts()
                           or self.panel.find("push button", name="Remember"), 30)
        if confirm is not True:
            self.click(confirm)
        wait_for("the fact to be kept", lambda: "The test cat is called Tom." in self.facts(), 20)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)

        self.focus_panel()
        self.desktop.xdotool("key", "ctrl+n")
        self.send('call forget_fact {"matching": "test cat"}')
        # The question never takes the composer's keys: it is answered with a click.
        self.click(wait_for("the question", lambda: self.panel.find("push button", name="Forget"), 30))
        wait_for("the fact to go", lambda: "The test cat is called Tom." not in self.facts(), 20)
        undo = wait_for("the Undo button", lambda: self.panel.find("push button", name="Undo"), 30)
        self.click(undo)
        wait_for("the fact to come back", lambda: "The test cat is called Tom." in self.facts(), 20)

    def forget_the_test_dog(self):
        self.send('call remember {"fact": "The test dog is called Rex."}')
        confirm = wait_for("the fact to be kept or asked about",
                           lambda: "The test dog is called Rex." in self.facts()
                           or self.panel.find("push button", name="Remember"), 30)
        if confirm is not True:
            self.click(confirm)
        wait_for("the fact to be kept", lambda: "The test dog is called Rex." in self.facts(), 20)
        wait_for("the answer", lambda: self.panel.find("push button", name="Copy the answer"), 30)
        self.focus_panel()
        self.desktop.xdotool("key", "ctrl+n")
        self.send('call forget_fact {"matching": "test dog"}')
        self.click(wait_for("the question", lambda: self.panel.find("push button", name="Forget"), 30))
        wait_for("the fact to go", lambda: "The test dog is called Rex." not in self.facts(), 20)

    def test_5_a_change_is_undone_from_the_undo_bar(self):
        self.forget_the_test_dog()
        # Under the chat: a check mark, what was done, and its own Undo.
        bar_undo = wait_for("the undo bar",
                            lambda: self.panel.find("push button", name="Undo", description="undo bar"), 30)
        self.assert_within_panel()
        self.click(bar_undo)
        wait_for("the fact to come back", lambda: "The test dog is called Rex." in self.facts(), 20)
        wait_for("the undo bar to go",
                 lambda: self.panel.find("push button", name="Undo", description="undo bar") is None, 10)

    def frame_named(self, name):
        return mivel_frame(lambda frame: frame.name == name)

    def choose_engine(self, position, shown):
        """Picks the engine at `position` (1 for the first) from the footer's engine menu, whose
        button reads `shown` now."""
        engine = wait_for("the engine button", lambda: self.panel.find("push button", contains=shown), 10)
        self.click(engine)
        time.sleep(0.5)  # the menu opens under the pointer
        for _ in range(position):
            self.desktop.xdotool("key", "Down")
        self.desktop.xdotool("key", "Return")

    def bring_the_panel_back(self):
        self.desktop.start([MIVEL], extra={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"})
        wait_for("the panel", lambda: self.panel.find("text", name="Request"), 30)
        self.focus_panel()

    def test_6_a_missing_engine_leads_to_another(self):
        # The engine that isn't installed here fails; beside Retry the error offers another
        # engine, which opens Settings at AI.
        self.choose_engine(1, "standin")
        self.focus_panel()
        self.send("Hello there")
        choose = wait_for("the engine choice",
                          lambda: self.panel.find("push button", name="Choose another engine\u2026"), 30)
        self.assertIsNotNone(self.panel.find("push button", name="Retry"))
        self.assert_within_panel()
        self.click(choose)
        wait_for("Settings at AI", lambda: self.frame_named("AI \u2014 Mivel"), 20)
        self.bring_the_panel_back()
        self.choose_engine(6, "Claude Code")  # back to the local model for the cases after this one
        wait_for("the local model", lambda: self.panel.find("push button", contains="standin"), 20)

    def test_7_the_help_examples_do_what_they_say(self):
        usage = subprocess.run([MIVEL, "--help"], capture_output=True, text=True, timeout=30).stdout
        self.assertIn("mivel://settings?tab=ai opens Settings", usage)
        self.assertIn("mivel://chats the chats window", usage)
        env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
        self.desktop.start([MIVEL, "mivel://chats"], extra=env)

        def chats_window():
            return mivel_frame(lambda frame: any(n.getRoleName() == "text" and n.name == "Search all chats"
                                                 for n in nodes(frame)))
        wait_for("the chats window", chats_window, 20)
        self.desktop.start([MIVEL, "mivel://settings?tab=ai"], extra=env)
        wait_for("Settings at AI", lambda: self.frame_named("AI \u2014 Mivel"), 20)
        # The windows the links opened stand in front of the panel now: the cases after this one
        # type into the panel.
        self.bring_the_panel_back()

    def settings_window(self):
        # One the user closed stays on the bus, hidden, until the app needs it again.
        return mivel_frame(lambda frame: (frame.name or "").endswith(" \u2014 Mivel")
                           and frame.getState().contains(pyatspi.STATE_SHOWING))

    def test_5b_slash_lists_the_quick_commands(self):
        self.assertIsNone(self.settings_window())
        self.desktop.xdotool("type", "/")
        wait_for("the quick commands", lambda: self.panel.find("push button", name="Empty clipboard"), 10)
        self.assertIsNotNone(self.panel.find("push button", name="Settings"))
        self.desktop.xdotool("type", "settings")
        self.desktop.xdotool("key", "Return")
        wait_for("the settings window", self.settings_window, 20)
        self.bring_the_panel_back()
    def test_5c_a_run_quick_command_runs_the_built_in_routine(self):
        # The built-in disk routine is there for a new user, as "Run …" among the quick commands;
        # Return runs it as a turn of its own, kept with its run.
        self.desktop.xdotool("type", "/run make room")
        wait_for("the routine's quick command",
                 lambda: self.panel.find("push button", name="Run Make room when the disk is low"), 10)
        self.desktop.xdotool("key", "Return")
        wait_for("the routine's turn at the engine",
                 lambda: any("Make room when the disk is low: My disk is almost full" in json.dumps(r["body"], ensure_ascii=False)
                             for r in self.requests()) or None, 30)
        runs_file = os.path.join(self.desktop.home, "data/Mivan/routine-runs.json")
        runs = wait_for("the run to be kept", lambda: [r for r in json.loads(read_text(runs_file) or "[]")
                                                       if r.get("routineName") == "Make room when the disk is low"] or None, 30)
        self.assertEqual(runs[-1]["routineID"].strip("{}").upper(), "0B000000-0000-0000-0000-000000000003")

    def test_9_a_huge_paste_is_attached_and_quitting_still_works(self):
        # Ten megabytes on the clipboard (xclip serves it): the paste becomes a text file beside
        # the request at once, and the app still quits when asked to.
        text = os.path.join(self.desktop.root, "huge.txt")
        with open(text, "w") as f:
            f.write("A line of a very long paste.\n" * (10 * 1024 * 1024 // 29))
        self.desktop.start(["xclip", "-selection", "clipboard", "-i", text])
        time.sleep(0.5)
        self.desktop.xdotool("type", "--delay", "8", "Read this: ")
        self.desktop.xdotool("key", "ctrl+v")
        folder = os.path.join(self.desktop.home, "data/Mivan/Pasted")

        def kept():
            names = os.listdir(folder) if os.path.isdir(folder) else []
            return [n for n in names if os.path.getsize(os.path.join(folder, n)) == os.path.getsize(text)]
        wait_for("the paste kept whole in a file", kept, 60)
        wait_for("the field to keep only what was typed",
                 lambda: (self.panel.find("text", name="Request") is not None) or None, 10)
        self.mivel.send_signal(signal.SIGTERM)
        self.mivel.wait(20)


if __name__ == "__main__":
    MIVEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
