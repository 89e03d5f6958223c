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

    SizedText {
        id: label
        anchors.centerIn: parent
        text: root.text
        size: 10.5
        font.weight: Font.Medium
        color: Theme.ink
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
