import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Mivel.Ui

// A square icon key of the side chat: the symbol on a soft fill that shows under the pointer.
// Inside a disabled container it is drawn at 0.4 and doesn't react. `help` is its tip and its
// accessible name.
T.AbstractButton {
    id: root

    property string symbol
    property string help
    readonly property bool hover: hovered

    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.4

    contentItem: Symbol {
        name: root.symbol
        size: 12
        font.weight: Font.Medium
        color: Graphite.textSecondary
    }

    background: Rectangle {
        radius: 8
        color: Theme.glassLightAt(root.hover ? 0.1 : 0)
        Behavior on color {
            enabled: !root.Design.still
            ColorAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }

    PlainToolTip {
        text: root.help
        visible: root.hover && root.help.length > 0
        delay: 700
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.help
}
