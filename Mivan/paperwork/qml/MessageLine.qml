import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Paperwork

// A section's message line. What failed or was refused (`failed`) is drawn as an error: a warning
// mark, in red; anything else in the page's second ink, without a mark. Hidden while empty.
RowLayout {
    id: root

    property string text
    property bool failed: false
    property bool dark: false
    readonly property color ink: failed ? Theme.red : PaperworkLook.secondary(dark)

    visible: text !== ""
    spacing: 6

    Accessible.role: Accessible.StaticText
    Accessible.name: root.failed ? "Error: " + root.text : root.text

    Symbol {
        objectName: "mark"
        visible: root.failed
        name: "exclamationmark.triangle.fill"
        size: 12
        color: root.ink
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
    }
    Text {
        objectName: "text"
        textFormat: Text.PlainText
        text: root.text
        color: root.ink
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
