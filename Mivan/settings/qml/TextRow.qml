// A labelled text field that writes on every change the user makes; at most `maximumLength`
// characters, and what is wrong with the text (`problem`, from the model) under it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: textRow
    property string title
    property string value
    property int maximumLength: 200
    property string problem
    signal edited(string text)

    Layout.fillWidth: true
    spacing: 2
    RowLayout {
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: textRow.title; color: Theme.primary }
        Item { Layout.fillWidth: true }
        TextField {
            implicitWidth: 300
            text: textRow.value
            maximumLength: textRow.maximumLength
            Accessible.name: textRow.title
            Accessible.description: textRow.problem
            onTextEdited: textRow.edited(text)
        }
    }
    Label {
        textFormat: Text.PlainText
        visible: text.length > 0
        text: textRow.problem
        color: Theme.orange
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        Layout.fillWidth: true
    }
}
