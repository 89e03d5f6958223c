// A labelled text field that writes on every change the user makes.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: textRow
    property string title
    property string value
    signal edited(string text)

    Layout.fillWidth: true
    Label { textFormat: Text.PlainText; text: textRow.title; color: Theme.primary }
    Item { Layout.fillWidth: true }
    TextField {
        implicitWidth: 300
        text: textRow.value
        Accessible.name: textRow.title
        onTextEdited: textRow.edited(text)
    }
}
