// A row with an optional symbol, a title, an optional second line and a switch on the trailing
// side. `toggled` comes only from the user's hand; `checked` follows the model.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: row

    property string symbol
    property string title
    property string detail
    property bool detailShown: detail.length > 0
    property bool checked
    property bool switchEnabled: true
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: 10

    Symbol {
        visible: row.symbol.length > 0
        name: row.symbol
        size: 15
        color: Theme.violet
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 22
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            text: row.title
            textFormat: Text.PlainText
            color: row.switchEnabled ? Theme.primary : Theme.secondary
            elide: Text.ElideMiddle

            CutTip {}
            Layout.fillWidth: true
        }
        Label {
            visible: row.detailShown
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: Theme.secondary
            Layout.fillWidth: true
        }
    }

    ToggleSwitch {
        id: toggle
        objectName: "switch"
        Layout.alignment: Qt.AlignTop
        checked: row.checked
        enabled: row.switchEnabled
        Accessible.name: row.title
        onToggled: {
            const wanted = checked
            row.toggled(wanted)
            checked = Qt.binding(function() { return row.checked })
        }
    }
}
