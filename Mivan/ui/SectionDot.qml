import QtQuick
import Mivel.Ui

// A small legend label: a coloured dot and a muted title.
Row {
    id: root

    property string title
    property color tint: Graphite.accent

    spacing: 8

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: root.tint
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Graphite.textMuted
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: root.title
}
