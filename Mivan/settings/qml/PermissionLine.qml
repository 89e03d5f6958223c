// A permission: its state, what it is for, and "Allow…" while it isn't given.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: line
    property string title
    property string detail
    property bool granted
    signal grant()

    Layout.fillWidth: true
    spacing: 10
    Symbol {
        name: line.granted ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
        size: 16
        color: line.granted ? Theme.green : Theme.orange
    }
    ColumnLayout {
        spacing: 1
        Label { text: line.title; color: Theme.primary }
        Label { text: line.detail; font.pixelSize: 11; color: Theme.secondary }
    }
    Item { Layout.fillWidth: true }
    Button {
        visible: !line.granted
        text: "Allow\u2026"
        onClicked: line.grant()
    }
}
