#!/usr/bin/python3
"""Talks to the real mivel binary: on a private desktop whose sound server (PulseAudio) has a
microphone fed from a pipe, a click on the composer's microphone starts listening, a request that
flite says (made into raw 16 kHz sound with sox) is played into that microphone, and the words
PocketSphinx recognizes go to the stand-in engine as the panel's request by themselves, without
a key pressed. Its answer is read aloud with the microphone still on, and "stop" said over it
interrupts it and starts the next request. Typing into the composer while the recognized words
wait there keeps them from being sent. Settings › Voice's snap switch (off at first) opens the
microphone for the snap listener, and a double finger snap played into it (made with sox), with
the panel away, shows the small cue strip and listens; the first words put the strip away and
open the panel, and the request is sent. The voice log says what happened and is private. Settings › Voice's
switch takes the microphone button away and brings it back. Read through AT-SPI, driven with
xdotool.

Usage: dictation_e2e.py MIVEL_BINARY"""
import os
import stat
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, wait_for  # noqa: E402

MIVEL = None
REQUEST = "open my calendar"
# Its answer repeats it, so reading it aloud takes a while.
LONG_REQUEST = "tell me about the weather in the mountains this winter and the snow on the roads"
INTERRUPTION = "stop what about tomorrow"
CORRECTED = "find my photos from the beach and the mountains last summer"
RATE = 16000
CHUNK = RATE // 50 * 2  # 20 ms of 16-bit mono


class Microphone(threading.Thread):
    """Writes sound into the pipe source at its own pace: silence, or the queued speech."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.queue = b""
        self.lock = threading.Lock()
        self.running = True

    def say(self, sound):
        with self.lock:
            self.queue += sound

    def run(self):
        with open(self.path, "wb", buffering=0) as pipe:
            start = time.monotonic()
            sent = 0
            while self.running:
                with self.lock:
                    piece, self.queue = self.queue[:CHUNK], self.queue[CHUNK:]
                piece = piece.ljust(CHUNK, b"\0")
                try:
                    pipe.write(piece)
                except BrokenPipeError:
                    return
                sent += 1
                delay = start + sent * 0.02 - time.monotonic()
                if delay > 0:
                    time.sleep(delay)


class DictationEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.fifo = os.path.join(d.root, "microphone.fifo")  # the sound server makes it
        d.start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-native-protocol-unix",
                 "--load=module-null-sink sink_name=speakers",
                 "--load=module-pipe-source source_name=microphone file=%s format=s16le rate=%d channels=1"
                 % (cls.fifo, RATE)],
                log=os.path.join(d.root, "pulseaudio.log"))
        wait_for("the sound server", lambda: "microphone" in cls.pactl("list", "short", "sources") or None, 20)
        cls.pactl("set-default-source", "microphone")
        cls.microphone = Microphone(cls.fifo)
        cls.microphone.start()
        cls.speech = cls.spoken(REQUEST)
        cls.mivel_log = os.path.join(d.root, "mivel.log")
        _, cls.user = newuser.ready(d, MIVEL, log=cls.mivel_log)

    @classmethod
    def tearDownClass(cls):
        cls.microphone.running = False
        cls.desktop.close()

    @classmethod
    def pactl(cls, *args):
        done = subprocess.run(["pactl", *args], env=cls.desktop.env, capture_output=True, text=True, timeout=10)
        return done.stdout.strip() if done.returncode == 0 else ""

    @classmethod
    def spoken(cls, text):
        """`text` as flite says it, as raw 16 kHz mono 16-bit sound."""
        wav = os.path.join(cls.desktop.root, "said.wav")
        subprocess.run(["flite", "-voice", "awb", "-t", text, "-o", wav], check=True, timeout=30)
        return subprocess.run(["sox", wav, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed-integer",
                               "-"], check=True, capture_output=True, timeout=30).stdout

    def cue_shown(self):
        """Whether one of Mivel's windows on screen is the snap cue: the small strip, 420 wide."""
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.desktop.env, capture_output=True, text=True,
                              timeout=10).stdout
        for line in tree.splitlines():
            parts = line.split()
            if not parts or not parts[0].startswith("0x") or not any(p.startswith("420x") for p in parts):
                continue
            info = subprocess.run(["xwininfo", "-id", parts[0]], env=self.desktop.env, capture_output=True,
                                  text=True, timeout=10).stdout
            if "Map State: IsViewable" in info:
                return True
        return False

    def prompts(self):
        found = []
        for request in panel_e2e.engine_requests(self.desktop.engine_log):
            users = [m for m in request["body"].get("messages", []) if m.get("role") == "user"]
            if users:
                found.append(panel_e2e_text(users[-1]))
        return found

    def test_a_spoken_request_is_sent_by_itself(self):
        self.user.focus_composer()
        before = len(self.prompts())
        mic = wait_for("the microphone button", lambda: newuser.find("push button", name="Talk instead of typing"), 20)
        self.user.click(mic)
        wait_for("listening", lambda: newuser.find("push button", name="Stop listening"), 20)
        time.sleep(1.0)  # the room's sound before the user speaks
        self.microphone.say(self.speech)
        # Sent without a key: the recognized words are the panel's request.
        wait_for("the spoken request at the engine",
                 lambda: any(REQUEST in p for p in self.prompts()[before:]) or None, 60)
        wait_for("the microphone to stop", lambda: newuser.find("push button", name="Talk instead of typing"), 20)
        log = os.path.join(self.desktop.home, "data", "Mivan", "voice.log")
        wait_for("the voice log", lambda: os.path.exists(log) or None, 10)
        self.assertEqual(stat.S_IMODE(os.stat(log).st_mode), 0o600)
        with open(log, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("sent: " + REQUEST, text)
        self.assertIn("done talking", text)

    def test_b_saying_stop_over_the_spoken_answer_interrupts_it(self):
        """The answer to a spoken request is read aloud with the microphone still on; "stop" said
        over it silences it and what follows is the next request."""
        self.user.focus_composer()
        before = len(self.prompts())
        mic = wait_for("the microphone button", lambda: newuser.find("push button", name="Talk instead of typing"), 20)
        self.user.click(mic)
        wait_for("listening", lambda: newuser.find("push button", name="Stop listening"), 20)
        time.sleep(1.0)
        self.microphone.say(self.spoken(LONG_REQUEST))
        wait_for("the long request at the engine", lambda: len(self.prompts()) > before or None, 60)
        # The answer plays on the speakers while the microphone listens over it.
        wait_for("the answer read aloud", lambda: self.pactl("list", "short", "sink-inputs") or None, 30)
        time.sleep(0.5)
        self.microphone.say(self.spoken(INTERRUPTION))
        wait_for("the request said after the interruption",
                 lambda: any("tomorrow" in p.lower() for p in self.prompts()[before + 1:]) or None, 60)
        log = os.path.join(self.desktop.home, "data", "Mivan", "voice.log")
        with open(log, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("interrupted by \u201cstop\u201d", text)

    def voice_log(self):
        log = os.path.join(self.desktop.home, "data", "Mivan", "voice.log")
        if not os.path.exists(log):
            return ""
        with open(log, encoding="utf-8") as f:
            return f.read()

    def snaps(self):
        """Two finger snaps 0.35 s apart in a quiet room, as raw sound: sox's 50 ms burst high in
        the spectrum."""
        wav = os.path.join(self.desktop.root, "snap.wav")
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", wav, "synth", "0.05", "whitenoise",
                        "sinc", "2200-6500", "fade", "l", "0.0005", "0.05", "0.045", "gain", "-3"], check=True, timeout=30)
        snap = subprocess.run(["sox", wav, "-t", "raw", "-e", "signed-integer", "-"], check=True, capture_output=True,
                              timeout=30).stdout
        quiet = lambda seconds: b"\0" * (int(RATE * seconds) * 2)  # noqa: E731
        return quiet(0.5) + snap + quiet(0.3) + snap + quiet(0.5)

    def answer_and_its_reply_over(self, since):
        """Whether the spoken answer to the request sent at `since` in the voice log has ended, and
        with it the listening for a reply that may follow it (restarted once, if need be)."""
        text = self.voice_log()[since:]
        finished = text.find("Mivel finished speaking")
        if finished < 0:
            return None
        after = text[finished:]
        if "listening for a reply" in after:
            return "no reply \u2014 the conversation is over" in after or None
        return "stopped (heard sound" in after or None

    def test_c_typing_while_the_spoken_words_wait_keeps_them_from_being_sent(self):
        # A spoken request answered before this one is read aloud and then listened after for a
        # reply: the words said here are for the capture the click starts, so that ends first.
        sent = self.voice_log().rfind("  sent: ")
        if sent >= 0:
            wait_for("the answer read aloud and the listening for a reply over",
                     lambda: self.answer_and_its_reply_over(sent), 60)
        wait_for("the microphone let go", lambda: not self.pactl("list", "short", "source-outputs") or None, 20)
        corrected = self.spoken(CORRECTED)  # ready before the microphone opens
        composer = self.user.focus_composer()
        self.desktop.xdotool("key", "ctrl+n")
        before = len(self.prompts())
        mic = wait_for("the microphone button", lambda: newuser.find("push button", name="Talk instead of typing"), 20)
        clicked = len(self.voice_log())
        if sent >= 0:
            self.assertTrue(self.answer_and_its_reply_over(sent), "still listening for a reply at the click")
        self.user.click(mic)
        wait_for("listening", lambda: newuser.find("push button", name="Stop listening"), 20)
        self.user.focus_composer()
        time.sleep(0.5)
        self.microphone.say(corrected)
        # The recognized words show in the composer; the user puts one right before they go.
        wait_for("the spoken words in the composer", lambda: composer().queryText().getText(0, -1).strip() or None, 30)
        self.desktop.xdotool("key", "End")
        self.desktop.xdotool("type", "--delay", "8", " please")
        wait_for("the send stopped", lambda: "the draft was changed" in self.voice_log()[clicked:] or None, 20)
        # The words came from the one capture the click started, not from any other listening.
        since_click = [line.split("  ", 1)[-1] for line in self.voice_log()[clicked:].splitlines()]
        starts = [i for i, line in enumerate(since_click) if line.startswith("input: ")]
        self.assertEqual(len(starts), 1, "not one capture from the click:\n" + "\n".join(since_click))
        heard = next((i for i, line in enumerate(since_click) if line.startswith("first words after")), None)
        self.assertIsNotNone(heard, "no words heard since the click:\n" + "\n".join(since_click))
        self.assertLess(starts[0], heard, "the words were heard before the click's capture began")
        for other in ("listening for a reply", "silent microphone, restarting", "stopped (heard sound", "snap: "):
            self.assertFalse(any(line.startswith(other) for line in since_click[:heard]),
                             "the click's capture did not hear the words by itself:\n" + "\n".join(since_click))
        time.sleep(6)  # well past any settle time
        self.assertEqual(len(self.prompts()), before, "the corrected words were sent without the user")
        self.assertIn("please", composer().queryText().getText(0, -1))
        # Sent by hand, they go as the user wrote them.
        self.desktop.xdotool("key", "Return")
        wait_for("the corrected request at the engine",
                 lambda: any("please" in p for p in self.prompts()[before:]) or None, 60)

    def test_d_a_double_snap_listens_for_a_request_once_snapping_is_on(self):
        window = self.user.open_settings("voice")
        switch = lambda: newuser.find("check box", name="Snap your fingers to talk to Mivel", window=window)  # noqa: E731
        greeting = lambda: newuser.find("check box", name="Say hello when I snap", window=window)  # noqa: E731
        self.assertFalse(newuser.checked(self.user.settled(switch)), "snapping is off until turned on")
        self.assertIsNone(greeting())
        self.user.set_switch(switch, True, ("snap.enabled", True))
        wait_for("the snap listener", lambda: "snap: listening for a double snap" in self.voice_log() or None, 20)
        wait_for("the microphone open for snaps", lambda: self.pactl("list", "short", "source-outputs") or None, 20)
        self.assertFalse(newuser.checked(self.user.settled(greeting)), "the greeting is off until turned on")
        self.user.close_window(window)
        self.user.hide_panel()
        before = len(self.prompts())
        self.microphone.say(self.snaps())
        wait_for("the double snap heard", lambda: "snap: double snap heard" in self.voice_log() or None, 20)
        heard = self.voice_log().index("snap: double snap heard")
        # With the panel away the snap shows the small cue strip while it listens.
        wait_for("the snap cue", lambda: self.cue_shown() or None, 10, step=0.1)
        # The user speaks once the microphone is taken for the request.
        wait_for("the listening after the snap", lambda: "  input: " in self.voice_log()[heard:] or None, 10, step=0.1)
        self.microphone.say(self.speech)
        # The first words put the cue away and open the panel, where the request is sent.
        wait_for("the cue gone", lambda: not self.cue_shown() or None, 20)
        wait_for("the request after the snap at the engine",
                 lambda: any(REQUEST in p for p in self.prompts()[before:]) or None, 60)
        # Once that exchange is over (the reply listened for in vain) and the listener listens
        # again, a snap with nothing said after it puts its cue away by itself.
        wait_for("the exchange over", lambda: all(line in self.voice_log()[heard:] for line in (
            "no reply — the conversation is over", "snap: listening for a double snap")) or None, 90)
        self.user.hide_panel()
        again = len(self.voice_log())
        self.microphone.say(self.snaps())
        wait_for("the second double snap heard", lambda: "snap: double snap heard" in self.voice_log()[again:] or None, 20)
        wait_for("the second snap's cue", lambda: self.cue_shown() or None, 10, step=0.1)
        wait_for("nothing said after the snap",
                 lambda: "woken by a snap, nothing said" in self.voice_log()[again:] or None, 30)
        wait_for("the cue gone with nothing said", lambda: not self.cue_shown() or None, 5)
        # Turned off again, the snap listener lets the microphone go.
        window = self.user.open_settings("voice")
        self.user.set_switch(switch, False, ("snap.enabled", False))
        self.user.close_window(window)
        wait_for("the microphone let go", lambda: not self.pactl("list", "short", "source-outputs") or None, 45)

    def test_voice_turned_off_in_settings_takes_the_microphone_away(self):
        window = self.user.open_settings("voice")
        switch = lambda: newuser.find("check box", name="Talk with Mivel by voice", window=window)
        self.user.set_switch(switch, False, ("voice.enabled", False))
        self.user.close_window(window)
        self.user.show_panel()
        self.user.focus_composer()
        time.sleep(1.0)
        self.assertIsNone(newuser.find("push button", name="Talk instead of typing"))
        # And back on: the microphone returns.
        window = self.user.open_settings("voice")
        self.user.set_switch(switch, True, ("voice.enabled", True))
        self.user.close_window(window)
        self.user.show_panel()
        wait_for("the microphone button", lambda: newuser.find("push button", name="Talk instead of typing"), 20)


def panel_e2e_text(message):
    content = message.get("content")
    if isinstance(content, list):
        return " ".join(part.get("text", "") for part in content if isinstance(part, dict))
    return content or ""


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
