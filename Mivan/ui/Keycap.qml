import QtQuick
import Mivel.Ui

// One key of a keyboard shortcut ("Alt", "Space"), on a small chip. Takes no clicks.
Rectangle {
    id: root

    property string text

    implicitWidth: Math.max(20, label.implicitWidth + 10)
    implicitHeight: Math.max(18, label.implicitHeight)
    radius: 5
    color: Theme.chipFill

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 11 // 10.5 points, rounded to whole pixels
        font.weight: Font.Medium
        color: Theme.ink
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
