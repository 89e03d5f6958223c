import QtQuick
import Mivel.Ui
import Mivel.Health

// A one-line notice: the symbol and the text on a card of radius 12.
HealthCard {
    id: root

    property string text
    property string symbol
    readonly property color ink: dark ? HealthKit.secondaryText : Theme.secondary

    radius: 12
    padding: 0
    implicitHeight: label.implicitHeight + 20

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Row {
        id: label
        x: 14
        y: 10
        width: root.width - 28
        spacing: 6
        Symbol { name: root.symbol; size: 13; color: root.ink; anchors.verticalCenter: parent.verticalCenter }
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
