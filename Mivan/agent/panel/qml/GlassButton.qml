import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui

// The small action button inside answers and cards: a rounded rectangle of radius 8 with a
// symbol and a semibold label; `prominent` fills it with `tint` (violet unless given).
T.Button {
    id: root

    property string symbol
    property real fontSize: 12
    property bool prominent: false
    property color tint: Theme.violet
    property string help

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 24
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45

    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Symbol {
                visible: root.symbol.length > 0
                name: root.symbol
                size: root.fontSize
                color: label.color
            }
            // Drawn at its size, between whole pixels too (11.5).
            SizedText {
                id: label
                objectName: "glassLabel"
                text: root.text
                size: root.fontSize
                weight: Font.DemiBold
                color: root.prominent ? Theme.onAccent : Theme.primary
            }
        }
    }

    background: Rectangle {
        radius: 8
        color: root.prominent ? Theme.alpha(root.tint, root.down ? 0.8 : (root.hovered ? 0.92 : 1))
                              : (root.hovered ? Theme.hoverFill : Theme.chipFill)
        border.width: root.prominent ? 0 : 1
        border.color: Theme.outline
    }

    PlainToolTip {
        text: root.help
        visible: root.hovered && root.help.length > 0
        delay: 700
    }
    Accessible.role: Accessible.Button
    Accessible.name: root.text
}
