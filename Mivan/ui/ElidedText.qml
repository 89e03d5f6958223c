import QtQuick

// Plain text cut with an ellipsis where it doesn't fit: the pointer over a cut text shows it whole.
// Use it wherever a line from outside may be longer than its room.
Text {
    id: cut
    textFormat: Text.PlainText
    elide: Text.ElideRight

    HoverHandler { id: cutHover }
    PlainToolTip {
        objectName: "wholeText"
        visible: cutHover.hovered && cut.truncated
        delay: 600
        text: cut.text
    }
}
