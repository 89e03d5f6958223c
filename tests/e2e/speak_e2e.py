#!/usr/bin/python3
"""Reads an answer aloud with the real mivel binary, on a private desktop whose sound server
(PulseAudio with one null sink, the desktop's only speakers) hears what the app plays: a click on
the answer's "Read it aloud" starts sound on the speakers, and Escape in the panel stops it at
once while the panel stays. In Settings › Voice the voice picker lists espeak-ng's own voices and
choosing one plays the sample on the speakers, as "Play" does, and "Speak answers: Always"
reads the answer to a typed request without a click. Read through AT-SPI, driven with xdotool,
the sound seen with pactl.

Usage: speak_e2e.py MIVEL_BINARY"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import newuser  # noqa: E402
import panel_e2e  # noqa: E402  (its private desktop and AT-SPI helpers)
from panel_e2e import Desktop, wait_for  # noqa: E402

MIVEL = None

# Long enough that its reading lasts well beyond the checks below.
REQUEST = ("Please read this whole request back to me slowly because I want to hear every word of it "
           "while I cook dinner, and then keep going with all of these extra words about tomatoes, "
           "onions, garlic, basil, olive oil and a long list of other things for the sauce")


class SpeakEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        d.start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-native-protocol-unix",
                 "--load=module-null-sink sink_name=speakers"], log=os.path.join(d.root, "pulseaudio.log"))
        wait_for("the sound server", lambda: cls.pactl("list", "short", "sinks") or None, 20)
        cls.mivel_log = os.path.join(d.root, "mivel.log")
        _, cls.user = newuser.ready(d, MIVEL, log=cls.mivel_log)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    @classmethod
    def pactl(cls, *args):
        done = subprocess.run(["pactl", *args], env=cls.desktop.env, capture_output=True, text=True, timeout=10)
        return done.stdout.strip() if done.returncode == 0 else ""

    def playing(self):
        # A stream of ours on the speakers, and the speakers running.
        return bool(self.pactl("list", "short", "sink-inputs")) and "RUNNING" in self.pactl("list", "short", "sinks")

    def test_read_aloud_is_heard_and_escape_stops_it(self):
        self.user.ask(REQUEST)
        self.assertFalse(self.playing())
        button = wait_for("the answer's read-aloud button", lambda: newuser.find("push button", name="Read it aloud"), 20)
        self.user.click(button)
        wait_for("the answer on the speakers", lambda: self.playing() or None, 30)
        # Still speaking a moment later: it is the whole answer, not a click of sound.
        time.sleep(1.5)
        self.assertTrue(self.playing())
        panel = self.user.search("^Mivel$")
        self.desktop.xdotool("windowactivate", "--sync", panel[0])
        self.desktop.xdotool("key", "Escape")
        wait_for("the reading to stop", lambda: not self.pactl("list", "short", "sink-inputs") or None, 5)
        # Escape stopped the speech and left the panel on screen.
        self.assertTrue(self.user.search("^Mivel$"))
        self.assertIsNotNone(newuser.find("push button", name="Read it aloud"))
        # A second Escape hides the panel as usual.
        self.desktop.xdotool("key", "Escape")
        wait_for("the panel to hide", lambda: not self.user.search("^Mivel$") or None, 15)

    def test_the_voice_tab_plays_its_voices_and_always_reads_typed_answers(self):
        window = self.user.open_settings("voice")
        voices = lambda: newuser.find("combo box", name="Desktop voice", window=window)  # noqa: E731
        # Espeak-ng's voices for English, as it lists them itself.
        self.user.choose(voices, "English (Scotland) · Male")
        wait_for("the voice stored", lambda: self.user.stored_is("speak.voice", "gmw/en-GB-scotland"), 15)
        wait_for("the sample on the speakers", lambda: self.playing() or None, 30)
        wait_for("the sample to end", lambda: not self.pactl("list", "short", "sink-inputs") or None, 40)
        play = lambda: newuser.find("push button", name="Play", window=window)  # noqa: E731
        self.user.click(self.user.settled(play))
        wait_for("the sample played again", lambda: self.playing() or None, 30)
        self.assertIsNone(newuser.find("label", contains="Couldn't play the sample", window=window))

        speak = lambda: newuser.find("combo box", name="Speak answers", window=window)  # noqa: E731
        self.user.choose(speak, "Always")
        wait_for("speak.when stored", lambda: self.user.stored_is("speak.when", "always"), 15)
        wait_for("the sample to end", lambda: not self.pactl("list", "short", "sink-inputs") or None, 40)
        self.user.close_window(window)
        self.user.show_panel()
        # A typed request: its answer is read aloud with no click on "Read it aloud".
        self.user.ask(REQUEST)
        wait_for("the typed request's answer on the speakers", lambda: self.playing() or None, 30)
        panel = self.user.search("^Mivel$")
        self.desktop.xdotool("windowactivate", "--sync", panel[0])
        self.desktop.xdotool("key", "Escape")
        wait_for("the reading to stop", lambda: not self.pactl("list", "short", "sink-inputs") or None, 5)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
