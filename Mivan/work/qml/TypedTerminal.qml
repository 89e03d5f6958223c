import QtQuick
import Mivel.Ui

// A small dark terminal line: "›" in the agent's tint, then the text (plain, at most four lines)
// typed one character (one user-perceived character) every 12 ms with "▍" in the tint at its end
// until all of it shows. A new text starts again from its first character; `flat` (or reduced
// motion) shows it all at once, and `flat` draws no cursor; once neither holds, the typing
// starts. With a `store` (an object the caller keeps) and a `key`, a text typed out once under
// that key shows whole when the line is made again, as when its list is rebuilt.
Rectangle {
    id: terminal
    property string text
    property color tint: Graphite.blue
    property bool flat: false
    property bool reduceMotion: false
    property int shown: 0
    property var store: null
    property string key
    // The text as characters (a letter and its accents, an emoji, is one).
    readonly property var characters: {
        const out = []
        const joins = c => /[\u0300-\u036f\u1ab0-\u1aff\u20d0-\u20ff\ufe00-\ufe0f\ufe20-\ufe2f\u200d]/.test(c)
        let glue = false
        for (const c of Array.from(text)) {
            if (out.length > 0 && (glue || joins(c) || (c.codePointAt(0) >= 0x1F3FB && c.codePointAt(0) <= 0x1F3FF)))
                out[out.length - 1] += c
            else
                out.push(c)
            glue = c === "\u200d"
        }
        return out
    }
    readonly property bool whole: flat || reduceMotion
    readonly property string visibleText: whole ? text : characters.slice(0, shown).join("")
    readonly property string cursor: shown < characters.length && !flat ? "\u258D" : ""

    // 12.5 high: fonts come in whole pixels, so the line is laid out at 13 and drawn scaled down.
    readonly property real drawnScale: 12.5 / 13
    implicitHeight: Math.min(line.contentHeight, 4 * metrics.height) * drawnScale + 20
    radius: 10
    color: Theme.alpha(Graphite.backdrop, 0.85)
    border.width: 1
    border.color: Theme.alpha(Graphite.white, 0.07)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    function restart() {
        typing.stop()
        if (store && key.length > 0 && store[key] === text) {
            shown = characters.length
            return
        }
        shown = 0
        if (!whole)
            typing.start()
    }
    onTextChanged: restart()
    // Shown whole while the page stood still (its arrival, reduced motion), then moving again: the
    // line types from the start rather than standing empty behind the cursor.
    onWholeChanged: if (!whole) restart()
    Component.onCompleted: restart()

    Timer {
        id: typing
        interval: 12
        repeat: true
        onTriggered: {
            terminal.shown += 1
            if (terminal.shown >= Math.max(1, terminal.characters.length)) {
                stop()
                if (terminal.store && terminal.key.length > 0)
                    terminal.store[terminal.key] = terminal.text
            }
        }
    }

    Row {
        x: 10; y: 10
        width: parent.width - 20
        spacing: 8
        Text {
            text: "\u203A"
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 13
            font.bold: true
            color: terminal.tint
            Accessible.ignored: true
        }
        // The typed part, plain, cut to four lines; the cursor in the tint just after its end.
        Item {
            width: parent.width - 20
            height: typed.height * terminal.drawnScale
            Item {
                id: typed
                width: parent.width / terminal.drawnScale
                height: Math.min(line.contentHeight, 4 * metrics.height)
                scale: terminal.drawnScale
                transformOrigin: Item.TopLeft
                clip: true
                FontMetrics { id: metrics; font: line.font }
                TextEdit {
                    id: line
                    objectName: "typedText"
                    width: parent.width
                    textFormat: TextEdit.PlainText
                    text: terminal.visibleText
                    readOnly: true
                    enabled: false
                    selectByMouse: false
                    activeFocusOnPress: false
                    wrapMode: TextEdit.Wrap
                    font.family: "monospace"
                    font.pixelSize: 13
                    color: Graphite.textSecondary
                    Accessible.ignored: true
                }
                Text {
                    objectName: "typedCursor"
                    readonly property rect end: line.positionToRectangle(line.length)
                    // After the last character, or at the start of the next line when it has no room.
                    readonly property bool wraps: end.x + implicitWidth > line.width
                    visible: terminal.cursor.length > 0
                    x: wraps ? 0 : end.x
                    y: wraps ? end.y + end.height : end.y
                    text: terminal.cursor
                    textFormat: Text.PlainText
                    font: line.font
                    color: terminal.tint
                    Accessible.ignored: true
                }
            }
        }
    }
}
