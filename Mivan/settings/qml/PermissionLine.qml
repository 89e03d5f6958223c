// A permission: its state, what it is for, what it means on this desktop, and the button that
// gives it while it isn't given (none when there is nothing to do).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: line
    property string title
    property string detail
    property string note
    property string action
    property bool granted
    signal grant()

    Layout.fillWidth: true
    spacing: 10
    Symbol {
        Layout.alignment: Qt.AlignTop
        name: line.granted ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
        size: 16
        color: line.granted ? Theme.green : Theme.orange
    }
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: line.title; color: Theme.primary }
        Label { textFormat: Text.PlainText; text: line.detail; font.pixelSize: 11; color: Theme.secondary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
        Label {
            textFormat: Text.PlainText
            visible: line.note.length > 0
            text: line.note
            font.pixelSize: 11
            color: Theme.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
    Button {
        contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
        Layout.alignment: Qt.AlignTop
        visible: !line.granted && line.action.length > 0
        text: line.action
        Accessible.name: line.action + " " + line.title
        onClicked: line.grant()
    }
}
