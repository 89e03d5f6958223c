#!/usr/bin/python3
"""Meeting notes in the real mivel binary on a private desktop (see panel_e2e.py) whose sound
server (PulseAudio) has a microphone fed from a pipe and a null sink as the speakers: the
stand-in model asks to take notes, the user approves on the card, flite's speech (made into raw
16 kHz sound with sox) is played into the microphone and through the speakers (the other side
of the call), and the stop, which asks nothing, hands the model the transcript with timed
"You" and "Others" lines, written to the meeting's private file. Then notes started from the status menu (read off the
screen with Tesseract) show the panel's meeting bar, whose "Stop & Summarize" sends the
summary request with the transcript written. Read through AT-SPI, driven with xdotool.

Usage: meeting_notes_e2e.py MIVEL_BINARY"""
import glob
import json
import os
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dictation_e2e  # noqa: E402  (its pipe microphone)
import newuser  # noqa: E402
import panel_e2e  # noqa: E402
from panel_e2e import Desktop, Panel, extents, ocr_text, wait_for  # noqa: E402

MIVEL = None
RATE = 16000
MINE = "open my calendar"
THEIRS = "what is the weather like"


class MeetingNotesEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        d = cls.desktop
        cls.fifo = os.path.join(d.root, "microphone.fifo")
        d.start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-native-protocol-unix",
                 "--load=module-null-sink sink_name=speakers",
                 "--load=module-pipe-source source_name=microphone file=%s format=s16le rate=%d channels=1"
                 % (cls.fifo, RATE)],
                log=os.path.join(d.root, "pulseaudio.log"))
        wait_for("the sound server", lambda: "microphone" in cls.pactl("list", "short", "sources") or None, 20)
        cls.pactl("set-default-source", "microphone")
        cls.pactl("set-default-sink", "speakers")
        cls.microphone = dictation_e2e.Microphone(cls.fifo)
        cls.microphone.start()
        cls.mivel, cls.user = newuser.ready(d, MIVEL, log=os.path.join(d.root, "mivel.log"), consent=False)
        cls.panel = Panel()
        wait_for("the panel", lambda: cls.panel.find("text", name="Request"), 30)

    @classmethod
    def tearDownClass(cls):
        cls.microphone.running = False
        cls.desktop.close()

    @classmethod
    def pactl(cls, *args):
        done = subprocess.run(["pactl", *args], env=cls.desktop.env, capture_output=True, text=True, timeout=10)
        return done.stdout.strip() if done.returncode == 0 else ""

    def spoken(self, text, name):
        wav = os.path.join(self.desktop.root, name + ".wav")
        subprocess.run(["flite", "-voice", "awb", "-t", text, "-o", wav], check=True, timeout=30)
        raw = subprocess.run(["sox", wav, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed-integer",
                              "-"], check=True, capture_output=True, timeout=30).stdout
        return wav, raw

    def send(self, text):
        panel_e2e.PanelEndToEnd.focus_panel(self)
        self.desktop.xdotool("key", "ctrl+n")
        panel_e2e.PanelEndToEnd.send(self, text)

    def replies(self, tool):
        return panel_e2e.tool_replies(self.desktop.engine_log, tool)

    def test_notes_of_both_sides_reach_the_model_and_the_file(self):
        _, mine = self.spoken(MINE, "mine")
        theirs_wav, _ = self.spoken(THEIRS, "theirs")
        self.send('call start_meeting_notes {"title": "Design review"}')
        start = self.user.settled(lambda: newuser.find("push button", name="Start"), "the approval card")
        self.user.click(start)
        started = wait_for("the start's answer", lambda: self.replies("start_meeting_notes"), 60)[0]
        self.assertEqual(json.loads(started), {"recording": True, "warning": ""})
        wait_for("the meeting bar", lambda: newuser.find("push button", name="Stop & Summarize"), 30)

        time.sleep(1.0)
        self.microphone.say(mine)
        time.sleep(len(mine) / (RATE * 2) + 3.0)
        subprocess.run(["paplay", "--device=speakers", theirs_wav], env=self.desktop.env, check=True, timeout=60)
        time.sleep(3.0)

        # Stopping asks nothing: no card comes, and the notes stop.
        self.send('call stop_meeting_notes {}')
        stopped = json.loads(wait_for("the stop's answer", lambda: self.replies("stop_meeting_notes"), 90)[0])
        self.assertIsNone(newuser.find("dialog", contains="Stop taking notes"))
        self.assertEqual(sorted(stopped), ["file", "note", "title", "transcript"])
        self.assertEqual(stopped["title"], "Design review")
        lines = stopped["transcript"].split("\n")
        you = [line for line in lines if "] You: " in line]
        others = [line for line in lines if "] Others: " in line]
        self.assertTrue(you, stopped["transcript"])
        self.assertTrue(others, stopped["transcript"])
        self.assertIn("calendar", " ".join(you))
        self.assertIn("weather", " ".join(others))
        for line in lines:
            self.assertRegex(line, r"^\[\d{1,2}:\d{2}(:\d{2})?( [AP]M)?\] (You|Others): ")

        meetings = os.path.join(self.desktop.home, "data", "Mivan", "meetings")
        files = glob.glob(os.path.join(meetings, "* Design review.txt"))
        self.assertEqual(files, [stopped["file"]])
        self.assertEqual(stat.S_IMODE(os.stat(stopped["file"]).st_mode), 0o600)
        with open(stopped["file"], encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith("Design review \u2014 "))
        self.assertTrue(text.endswith("\n\n" + stopped["transcript"]))
        # The panel's line for the stopped notes, which says where they are kept, has Open.
        wait_for("the kept notes' Open", lambda: newuser.find("push button", name="Open"), 30)


    def menu_item(self, title):
        """The screen position of the status menu's item `title`, read from the screen (the pop-up
        menu isn't on the accessibility bus): the menu opens from the panel's menu button."""
        button = self.user.settled(lambda: newuser.find("push button", contains="Menu"), "the menu button")
        self.user.click(button)
        shot = os.path.join(self.desktop.root, "menu.png")
        crop = os.path.join(self.desktop.root, "menu-crop.png")
        words = title.split()
        bx, by, _, _ = extents(button)
        # The menu opens at the pointer, over the button: below it, or above it where the screen
        # ends too soon. Read at twice the size, as the OCR reads small text poorly.
        cx, cy = max(0, bx - 40), max(0, by - 420)

        def found():
            self.desktop.screenshot(shot)
            subprocess.run(["convert", shot, "-crop", "480x840+%d+%d" % (cx, cy), "+repage", "-resize", "200%", crop],
                           check=True, timeout=30)
            tsv = ocr_text(crop, "tsv")
            rows = [line.split("\t") for line in tsv.splitlines()[1:]]
            rows = [r for r in rows if len(r) == 12 and r[11].strip()]
            for i in range(len(rows) - len(words) + 1):
                if [r[11].strip() for r in rows[i:i + len(words)]] == words:
                    left, top, width, height = (int(v) for v in rows[i][6:10])
                    return cx + (left + width // 2) // 2, cy + (top + height // 2) // 2
            return None
        return wait_for("the menu's " + title, found, 30, 1)

    def test_z_notes_started_from_the_menu_are_summarized_from_the_bar(self):
        x, y = self.menu_item("Take Meeting Notes")
        self.desktop.xdotool("mousemove", str(x), str(y), "click", "1")
        wait_for("the meeting bar", lambda: newuser.find("push button", name="Stop & Summarize"), 30)
        _, mine = self.spoken(MINE, "mine-again")
        time.sleep(1.0)
        self.microphone.say(mine)
        time.sleep(len(mine) / (RATE * 2) + 3.0)
        self.user.click(self.user.settled(lambda: newuser.find("push button", name="Stop & Summarize"), "Stop & Summarize"))
        # The summary request goes to the model with the transcript attached.
        wait_for("the summary request", lambda: any(
            "Summarize the meeting \u201cMeeting\u201d" in json.dumps(r["body"], ensure_ascii=False)
            for r in panel_e2e.engine_requests(self.desktop.engine_log)) or None, 60)
        meetings = os.path.join(self.desktop.home, "data", "Mivan", "meetings")
        files = glob.glob(os.path.join(meetings, "* Meeting.txt"))
        self.assertEqual(len(files), 1)
        with open(files[0], encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith("Meeting \u2014 "))
        self.assertIn("You: ", text)
        self.assertIn("calendar", text)


if __name__ == "__main__":
    MIVEL = sys.argv.pop(1)
    panel_e2e.MIVEL = MIVEL
    dictation_e2e.MIVEL = MIVEL
    unittest.main(verbosity=2)
