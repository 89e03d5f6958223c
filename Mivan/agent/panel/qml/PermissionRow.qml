import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// One permission: a green check when granted, else a dashed circle and "Allow…".
RowLayout {
    id: root

    property bool granted: false
    property string title
    property string detail
    signal allow()

    spacing: 10

    Symbol {
        objectName: "mark"
        name: root.granted ? "checkmark.circle.fill" : "circle.dashed"
        size: 15
        font.weight: Font.DemiBold
        color: root.granted ? Theme.green : Theme.inkSoft
    }
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        Text { text: root.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.primary }
        Text {
            objectName: "detail"
            text: root.detail
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    GlassButton {
        objectName: "allowButton"
        visible: !root.granted
        text: "Allow\u2026"
        onClicked: root.allow()
    }
}
