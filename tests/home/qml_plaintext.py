#!/usr/bin/python3
"""Walks every QML file under the folder given and fails on any Text or Label that would read
markup from what it's handed.

Qt's Text and Label take AutoText by default: a text that looks like markup is drawn as rich
text, and rich text loads the images it names (an announced device name holding
<img src="http://...">). The rule: a Text or Label whose text is anything but a literal
("Connect", qsTr("Done"), a number) sets its textFormat; components declared as
`component Title: Text { ... }` count as Text. Only the elements in RICH below may set a format
other than Text.PlainText: each builds its markup itself from escaped text. A component's
text handed in from outside (no text binding in the element) must set the format too."""
import os
import re
import sys

# file (relative to the folder walked) -> how many elements there may set a non-plain format,
# and why that markup is safe.
RICH = {
    "agent/panel/qml/AnswerBubble.qml": (1, "the reply's HTML, made by the app's markdown renderer"),
    "agent/panel/qml/CommandRow.qml": (1, "the command's HTML, escaped by the panel"),
    "agent/panel/qml/IconHiddenNotice.qml": (1, "the shortcut, escaped in place"),
    "mail/qml/GmailSetupGuide.qml": (1, "the guide's own steps"),
    "signals/qml/WhyView.qml": (1, "SignalViews.markedExcerpt escapes the excerpt"),
    "memory/insights/qml/HitRow.qml": (1, "the search's snippet, escaped with its marks"),
}

ELEMENT = re.compile(r"(?<![\w.])(Text|Label)\s*\{")
LITERAL = re.compile(r"""("([^"\\]|\\.)*"|'([^'\\]|\\.)*'|qsTr\("([^"\\]|\\.)*"\)|-?\d+(\.\d+)?)""")


def blank_comments_and_strings(src):
    """The source with comments blanked and string contents replaced, same length and lines,
    so braces inside them don't count."""
    out = list(src)
    i, n = 0, len(src)
    while i < n:
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out[i:j] = " " * (j - i)
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif src[i] in "\"'`":
            quote, j = src[i], i + 1
            while j < n and src[j] != quote:
                j += 2 if src[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                if out[k] != "\n":
                    out[k] = "x"
            i = j + 1
        else:
            i += 1
    return "".join(out)


def top_level(body):
    """For each position of an element's body: is it outside any nested brace or bracket."""
    depth, flags = 0, []
    for ch in body:
        if ch in "{([":
            depth += 1
        elif ch in "})]":
            depth -= 1
        flags.append(depth == 0)
    return flags


def check(path, rel):
    src = open(path, encoding="utf-8").read()
    blanked = blank_comments_and_strings(src)
    faults, rich = [], 0
    for match in ELEMENT.finditer(blanked):
        start, depth, i = match.end(), 1, match.end()
        while i < len(blanked) and depth:
            depth += {"{": 1, "}": -1}.get(blanked[i], 0)
            i += 1
        body, source = blanked[start:i - 1], src[start:i - 1]
        top = top_level(body)

        def binding(name):
            for m in re.finditer(r"(?<![\w.])" + name + r"\s*:", body):
                if top[m.start()]:
                    end = m.end()
                    while end < len(source) and source[end] not in ";\n":
                        end += 1
                    return source[m.end():end].strip()
            return None

        line = src.count("\n", 0, match.start()) + 1
        fmt = binding("textFormat")
        if fmt is not None:
            if not re.fullmatch(r"(Text|Label)\.PlainText", fmt):
                rich += 1
            continue
        text = binding("text")
        if text is None or not LITERAL.fullmatch(text):
            faults.append(f"{rel}:{line}: {match.group(1)} shows {text or 'a text handed in'} without textFormat: Text.PlainText")
    allowed = RICH.get(rel, (0, ""))[0]
    if rich > allowed:
        faults.append(f"{rel}: {rich} element(s) draw markup; only the ones listed in RICH may")
    return faults


def main():
    root = sys.argv[1]
    faults, files = [], 0
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(".qml"):
                files += 1
                path = os.path.join(folder, name)
                faults += check(path, os.path.relpath(path, root))
    if files == 0:
        print(f"no QML files under {root}")
        return 1
    for fault in faults:
        print(fault)
    print(f"{files} QML files walked, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
