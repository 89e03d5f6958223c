import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// A labelled switch of the composer's toolbar (Web, Computer, Files): filled and outlined while
// on, a soft fill under the pointer while off. Clicking asks for the other value (`toggled`).
T.AbstractButton {
    id: root

    property string title
    property string symbol
    property bool on: false
    property string help
    signal toggled(bool on)

    implicitHeight: 24
    implicitWidth: row.implicitWidth + 16
    hoverEnabled: true
    onClicked: root.toggled(!root.on)

    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Symbol {
                name: root.symbol
                size: 11
                font.weight: Font.Medium
                color: root.on ? Theme.primary : Theme.ink
            }
            SizedText {
                objectName: "toggleTitle"
                text: root.title
                size: 11.5
                font.weight: Font.Medium
                color: root.on ? Theme.primary : Theme.ink
            }
        }
    }

    background: Rectangle {
        objectName: "fill"
        radius: 7
        color: root.on ? Theme.chipFill : (root.hovered ? Theme.softFill : "transparent")
        border.width: 1
        border.color: root.on ? Theme.outline : "transparent"
    }

    PlainToolTip {
        text: root.help + (root.on ? " (on)" : " (off)")
        visible: root.hovered
        delay: 700
    }
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.checked: root.on
}
