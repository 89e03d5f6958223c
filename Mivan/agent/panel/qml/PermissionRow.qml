import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// One permission: a green check when granted, else a dashed circle; what it is for and what it
// means on this desktop; and its button while it isn't granted and something can be asked for.
RowLayout {
    id: root

    property bool granted: false
    property string title
    property string detail
    property string note
    property string action
    signal allow()

    spacing: 10

    Symbol {
        objectName: "mark"
        Layout.alignment: Qt.AlignTop
        name: root.granted ? "checkmark.circle.fill" : "circle.dashed"
        size: 15
        font.weight: Font.DemiBold
        color: root.granted ? Theme.green : Theme.inkSoft
    }
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        Text { textFormat: Text.PlainText; text: root.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.primary }
        SizedText {
            objectName: "detail"
            text: root.detail
            size: 11.5
            font.weight: Font.Medium
            color: Theme.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            textFormat: Text.PlainText
            objectName: "note"
            visible: root.note.length > 0
            text: root.note
            font.pixelSize: 11
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    GlassButton {
        objectName: "allowButton"
        Layout.alignment: Qt.AlignTop
        visible: !root.granted && root.action.length > 0
        text: root.action
        Accessible.name: root.action + " " + root.title
        onClicked: root.allow()
    }
}
