// A labelled value: the label on the leading side, the value in secondary colour opposite.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: row
    property string label
    property string value
    Layout.fillWidth: true
    Label { textFormat: Text.PlainText; text: row.label; color: Theme.primary }
    Item { Layout.fillWidth: true }
    Label { textFormat: Text.PlainText; text: row.value; color: Theme.secondary; objectName: "value" }
}
