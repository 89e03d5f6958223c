"""The app's own texts speak of the Linux desktop: no quoted text in a view or in the C++ under
Mivan/ names the other system's things ("my Mac", "Finder", "iCloud Drive", "⌘", "System
Settings" ...). A few texts name such a thing as what it is elsewhere (a mail provider, a
service a subscription is for, a protocol's word) and are listed below with why."""

import os
import re
import sys
import unittest

SOURCE = None

WORDS = re.compile(
    r"\bMac\b|\bmacOS\b|\bMacBook|\bFinder\b|\biCloud\b|⌘|\\u2318|⌥|\\u2325|\bSpotlight\b|\bKeychain\b"
    r"|System Settings|System Preferences|\bSafari\b|\bAirDrop\b|\bLaunchpad\b|Mission Control|Time Machine"
    r"|Activity Monitor|\bthe Dock\b|\bApple menu\b|\bCmd\b|\bCommand-|Control Center|Notification Center")
QUOTED = re.compile(r'"((?:[^"\\\n]|\\.)*)"')

# (file under Mivan/, the start of the text): kept, each for its reason.
ALLOWED = [
    # iCloud is a mail provider the mail listing names, as Gmail or Outlook.
    ("mail/maillister.cpp", "iCloud"),
    ("mail/views/localmailsection.cpp", "iCloud"),
    # a service one pays for, among Netflix and Spotify
    ("money/subscriptiontools.cpp", "Remember a subscription or recurring bill (Netflix, Spotify, iCloud"),
    # the television's own protocol word
    ("home/tv/samsungdriver.cpp", "Cmd"),
    # another app's id
    ("promises/promisefinder.cpp", "com.readdle.smartemail-Mac"),
]


def code_part(line):
    """The line without a trailing // comment (outside strings)."""
    quote = None
    for i, ch in enumerate(line):
        if quote:
            if ch == quote and line[i - 1] != "\\":
                quote = None
        elif ch == '"':
            quote = ch
        elif line.startswith("//", i):
            return line[:i]
    return line


def other_system_words(text):
    """Each quoted text of `text`'s code that names the other system's things: (line, text)."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith(("*", "/*")):
            continue
        for m in QUOTED.finditer(code_part(line)):
            if WORDS.search(m.group(1)):
                found.append((number, m.group(1)))
    return found


def allowed(path, text):
    return any(path == where and text.startswith(start) for where, start in ALLOWED)


class LinuxWords(unittest.TestCase):
    def test_the_scan_sees_the_other_systems_words(self):
        cases = [
            ('title: "Files & my Mac"', True),
            ('QStringLiteral("Reveal in Finder")', True),
            ('text: "\\u2318K opens it"', True),
            ('text: "Press ⌘ and Space"', True),
            ('QStringLiteral("Open System Settings")', True),
            ('QStringLiteral("Saved to iCloud Drive")', True),
            ('QStringLiteral("Files & my computer")', False),
            ('QStringLiteral("Machine learning")', False),
            ('QStringLiteral("mac")', False),
            ('// was "Files & my Mac"', False),
        ]
        for line, flagged in cases:
            with self.subTest(line=line):
                self.assertEqual(bool(other_system_words(line)), flagged)

    def test_the_apps_texts_use_linux_words(self):
        offenders = []
        for folder, _, files in os.walk(SOURCE):
            for name in sorted(files):
                if not name.endswith((".qml", ".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                where = os.path.relpath(path, SOURCE)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in other_system_words(f.read()):
                        if not allowed(where, text):
                            offenders.append("%s:%d: %s" % (where, number, text))
        self.assertEqual(offenders, [], "texts in the other system's words:\n" + "\n".join(offenders))


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
