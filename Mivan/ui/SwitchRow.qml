// A row with a title, an optional second line, and a switch on the trailing side. `toggled`
// comes only from the user's hand; `checked` follows the model.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: row

    property string title
    property string detail
    property bool checked
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            textFormat: Text.PlainText
            text: row.title
            color: row.enabled ? Theme.primary : Theme.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            visible: row.detail.length > 0
            text: row.detail
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: Theme.secondary
            Layout.fillWidth: true
        }
    }

    ToggleSwitch {
        id: toggle
        objectName: "switch"
        // Level with the title: a row whose wrapped lines settle after the first layout pass
        // never leaves its switch beside another row.
        Layout.alignment: Qt.AlignTop
        checked: row.checked
        Accessible.name: row.title
        onToggled: {
            const wanted = checked
            row.toggled(wanted)
            // Back to what the model says (a refused change shows as refused).
            checked = Qt.binding(function() { return row.checked })
        }
    }
}
