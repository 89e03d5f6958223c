import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Mivel.Ui

// A small text button of the chats window in the theme's colours: a soft fill under the
// pointer, violet while `checked`. `help` is its tip.
T.AbstractButton {
    id: root

    property string help
    property string symbol

    implicitHeight: 26
    implicitWidth: row.implicitWidth + 20
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: text

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Symbol {
                visible: root.symbol.length > 0
                name: root.symbol
                size: 12
                color: label.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                id: label
                text: root.text
                font.pixelSize: 12
                font.weight: Font.Medium
                color: root.checked ? Theme.onAccent : (root.enabled ? Theme.primary : Theme.secondary)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: root.checked ? Theme.violet : (root.hovered || root.visualFocus ? Theme.hoverFill : Theme.alpha(Theme.primary, 0.06))
        border.width: root.visualFocus ? 1 : 0
        border.color: Theme.violet
    }

    PlainToolTip {
        text: root.help
        visible: root.hovered && root.help.length > 0
        delay: 700
    }
}
