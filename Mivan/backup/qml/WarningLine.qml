// A failure in its own words: orange, with the warning symbol. Hidden while there is none.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: line
    property string text
    visible: text.length > 0
    spacing: 6
    Layout.fillWidth: true
    Symbol { name: "exclamationmark.triangle.fill"; size: 13; color: Theme.orange; Layout.alignment: Qt.AlignTop }
    Label {
        textFormat: Text.PlainText
        objectName: "warningText"
        text: line.text
        color: Theme.orange
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
