"""Every view takes its colours from the theme (Theme, Graphite, CardStyle): no QML file under
Mivan/ writes a colour itself, as "#RRGGBB", Qt.rgba/hsla/hsva or a colour's name. "transparent"
is no colour and stays allowed."""

import os
import re
import sys
import unittest

SOURCE = None

HEX = re.compile(r'"#[0-9a-fA-F]{3,8}"')
FUNCTION = re.compile(r'\bQt\.(rgba|hsla|hsva|rgb)\s*\(')
NAMES = ("white", "black", "red", "green", "blue", "gray", "grey", "yellow", "orange", "purple",
         "pink", "cyan", "magenta", "violet", "navy", "silver", "gold", "brown", "lime", "teal",
         "darkgray", "lightgray", "darkgrey", "lightgrey")
# A name compared with (`markTint === "red"`) is a value, not a colour.
NAMED = re.compile(r'(?<![=!]=\s)(?<![=!]==\s)"(%s)"' % "|".join(NAMES), re.IGNORECASE)
# A colour's name counts where a colour is set or worked on.
COLOUR_PLACE = re.compile(r'(?i)colou?r|tint|fill|stroke|Qt\.(lighter|darker|tint)|blend')


def code_part(line):
    """The line without a trailing // comment (outside strings)."""
    quote = None
    for i, ch in enumerate(line):
        if quote:
            if ch == quote and line[i - 1] != "\\":
                quote = None
        elif ch in "\"'":
            quote = ch
        elif line.startswith("//", i):
            return line[:i]
    return line


def literals(text):
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        code = code_part(line)
        if HEX.search(code) or FUNCTION.search(code) or (NAMED.search(code) and COLOUR_PLACE.search(code)):
            found.append((number, line.strip()))
    return found


class ColourLiterals(unittest.TestCase):
    def test_the_scan_sees_each_way_of_writing_a_colour(self):
        cases = [
            ('color: "#8B5CF6"', True),
            ('color: "#fff"', True),
            ('GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.1) }', True),
            ('fillColor: Qt.hsla(0.5, 1, 0.5, 1)', True),
            ('color: hovered ? "white" : Theme.primary', True),
            ('tint: "Orange"', True),
            ('color: Theme.primary', False),
            ('color: "transparent"', False),
            ('text: "Red wine"', False),
            ('title: "white paper"', False),
            ('color: Theme.red // was "#FF3B30"', False),
            ('text: "Issue #1234"', False),
            ('color: look.markTint === "green" ? Theme.green : Theme.inkSoft', False),
        ]
        for line, flagged in cases:
            with self.subTest(line=line):
                self.assertEqual(bool(literals(line)), flagged)

    def test_no_view_writes_a_colour(self):
        offenders = []
        for folder, _, files in os.walk(SOURCE):
            for name in sorted(files):
                if not name.endswith(".qml"):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in literals(f.read()):
                        offenders.append("%s:%d: %s" % (os.path.relpath(path, SOURCE), number, line))
        self.assertEqual(offenders, [], "colours written in views instead of taken from the theme:\n"
                         + "\n".join(offenders))


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
