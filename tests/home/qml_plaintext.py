#!/usr/bin/python3
"""Walks every QML file under the folder given and fails on any Text or Label that would read
markup from what it's handed, and on every other place that draws a text it's handed as markup.

Qt's Text and Label take AutoText by default: a text that looks like markup is drawn as rich
text, and rich text loads the images it names (an announced device name holding
<img src="http://...">). The rule: a Text or Label whose text is anything but a literal
("Connect", qsTr("Done"), a number) sets its textFormat; components declared as
`component Title: Text { ... }` count as Text. Only the elements in RICH below may set a format
other than Text.PlainText: each builds its markup itself from escaped text. A component's
text handed in from outside (no text binding in the element) must set the format too.

The controls of Qt Quick Controls draw their texts through the style, in AutoText, with no way to
change it: a Button, MenuItem, CheckBox, ... whose text is handed to it (a merchant's name, a
chat's title) gives its own contentItem (whose Text is then checked as above); a GroupBox its label,
a Dialog its header, a ComboBox with a model handed in its delegate. Tooltips: the style's ToolTip
draws in AutoText too, so the attached ToolTip.text, ToolTip.show() and a ToolTip element take
only the app's own words; anything else goes through PlainToolTip. "The app's own words" here are
literals, choices between literals and literals joined with counts."""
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
    "healthui/qml/HealthSettingsPage.qml": (1, "a wearable guide's own step, escaped in place, its field in bold"),
}

ELEMENT = re.compile(r"(?<![\w.])(Text|Label)\s*\{")

# controls whose style draws a property's text as markup -> (the properties, what replaces the
# style's drawing of them)
STYLED = {name: (("text",), "contentItem") for name in (
    "Button", "ToolButton", "RoundButton", "DelayButton", "TabButton", "CheckBox", "RadioButton",
    "Switch", "ItemDelegate", "CheckDelegate", "RadioDelegate", "SwitchDelegate", "SwipeDelegate",
    "MenuItem", "MenuBarItem", "TreeViewDelegate")}
STYLED.update({
    "GroupBox": (("title",), "label"),
    "Dialog": (("title",), "header"),
    "ComboBox": (("model",), "delegate"),
    "ToolTip": (("text",), None),
})
CONTROL = re.compile(r"(?<![\w.])(" + "|".join(STYLED) + r")\s*\{")
ATTACHED_TIP = re.compile(r"(?<![\w.])ToolTip\.text\s*:")
SHOWN_TIP = re.compile(r"(?<![\w.])ToolTip\.show\s*\(")
CONTINUED = ("?", ":", "+", "&&", "||")
COUNT = re.compile(r"[\w.]+\.(length|count)|-?\d+(\.\d+)?")


def split_top(expr, sep):
    """expr split at `sep` where it stands outside brackets; strings are already blanked."""
    parts, depth, last = [], 0, 0
    for i, ch in enumerate(expr):
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif depth == 0 and expr.startswith(sep, i):
            parts.append((last, i))
            last = i + len(sep)
    parts.append((last, len(expr)))
    return parts


def own_words(expr):
    """Whether an expression can only give the app's own words: a literal, a choice between two
    such, or literals joined with counts. An array of them counts too (a ComboBox's model)."""
    expr = expr.strip()
    if not expr:
        return False
    blank = blank_comments_and_strings(expr)
    while blank.startswith("(") and blank.endswith(")") and split_top(blank[1:-1], ")") == [(0, len(blank) - 2)]:
        expr, blank = expr[1:-1].strip(), blank_comments_and_strings(expr[1:-1].strip())
    if LITERAL.fullmatch(expr):
        return True
    if blank.startswith("[") and blank.endswith("]"):
        return all(own_words(expr[1 + a:1 + b]) for a, b in split_top(blank[1:-1], ","))
    question = split_top(blank, "?")
    if len(question) > 1:
        rest_start = question[1][0]
        rest, rest_blank = expr[rest_start:], blank[rest_start:]
        branches = split_top(rest_blank, ":")
        if len(branches) >= 2:
            a, b = branches[0], (branches[1][0], branches[-1][1])
            return own_words(rest[a[0]:a[1]]) and own_words(rest[b[0]:b[1]])
        return False
    pieces = split_top(blank, "+")
    if len(pieces) > 1:
        texts = [expr[a:b].strip() for a, b in pieces]
        return all(own_words(t) or COUNT.fullmatch(t) for t in texts) and any(own_words(t) for t in texts)
    return False


def expression_at(source, start):
    """The expression of a binding starting at `start`: to the end of the line, or of its
    braces when it opens a block."""
    blank = blank_comments_and_strings(source)
    end, depth = start, 0
    while end < len(source):
        ch = blank[end]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and ch == ";":
            break
        elif depth == 0 and ch == "\n":
            # a binding goes on over lines that continue it: "a ?\n b" or "a\n : b"
            so_far = blank[start:end].rstrip()
            following = blank[end + 1:].lstrip()
            if not (so_far.endswith(CONTINUED) or following.startswith(CONTINUED)):
                break
        end += 1
    return source[start:end].strip()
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
    faults += check_controls(src, blanked, rel)
    allowed = RICH.get(rel, (0, ""))[0]
    if rich > allowed:
        faults.append(f"{rel}: {rich} element(s) draw markup; only the ones listed in RICH may")
    return faults


def element_bodies(pattern, src, blanked):
    for match in pattern.finditer(blanked):
        start, depth, i = match.end(), 1, match.end()
        while i < len(blanked) and depth:
            depth += {"{": 1, "}": -1}.get(blanked[i], 0)
            i += 1
        yield match, start, blanked[start:i - 1], src[start:i - 1]


def check_controls(src, blanked, rel):
    """The controls that draw through the style, and the tooltips."""
    faults = []

    def line_of(pos):
        return src.count("\n", 0, pos) + 1

    for match, start, body, source in element_bodies(CONTROL, src, blanked):
        kind = match.group(1)
        top = top_level(body)
        props, replaced_by = STYLED[kind]

        def binding(name):
            for m in re.finditer(r"(?<![\w.])" + name + r"\s*:", body):
                if top[m.start()]:
                    return expression_at(source, m.end())
            return None

        if kind == "ToolTip":
            faults.append(f"{rel}:{line_of(match.start())}: a ToolTip draws its text as markup: use PlainToolTip")
            continue
        if replaced_by and binding(replaced_by) is not None:
            continue
        for prop in props:
            value = binding(prop)
            if value is not None and not own_words(value):
                faults.append(f"{rel}:{line_of(match.start())}: {kind} draws {prop} {value.splitlines()[0]} as markup:"
                              f" give it a plain {replaced_by or 'text'}")
    for m in ATTACHED_TIP.finditer(blanked):
        value = expression_at(src, m.end())
        if not own_words(value):
            faults.append(f"{rel}:{line_of(m.start())}: ToolTip.text {value.splitlines()[0]} is drawn as markup: use PlainToolTip")
    for m in SHOWN_TIP.finditer(blanked):
        args = expression_at(src, m.end())
        first = args[:split_top(blank_comments_and_strings(args), ",")[0][1]]
        if not own_words(first):
            faults.append(f"{rel}:{line_of(m.start())}: ToolTip.show({first}) is drawn as markup: use PlainToolTip")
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
