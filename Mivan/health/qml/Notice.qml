import QtQuick
import Mivel.Ui
import Mivel.Health

// A one-line notice: the symbol and the text on a card of radius 12. A failed one (what failed
// or was refused) is drawn as an error: a warning mark, in red.
HealthCard {
    id: root

    property string text
    property string symbol
    property bool failed: false
    readonly property color ink: failed ? Theme.red : dark ? HealthKit.secondaryText : Theme.secondary

    radius: 12
    padding: 0
    implicitHeight: label.implicitHeight + 20

    Accessible.role: Accessible.StaticText
    Accessible.name: root.failed ? "Error: " + root.text : root.text

    Row {
        id: label
        x: 14
        y: 10
        width: root.width - 28
        spacing: 6
        Symbol {
            objectName: "mark"
            name: root.failed ? "exclamationmark.triangle.fill" : root.symbol
            size: 13
            color: root.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            objectName: "text"
            text: root.text
            width: parent.width - 6 - 16
            font.pixelSize: 13
            font.weight: Font.Medium
            color: root.ink
            wrapMode: Text.Wrap
        }
    }
}
