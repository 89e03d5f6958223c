import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Mivel.Ui

// The square icon-only button of toolbars, footers and card corners: 26 x 26 whatever the
// symbol's size, violet while `on`, a soft fill under the pointer. `help` is both the tip and
// the accessible name.
T.AbstractButton {
    id: root

    property string symbol
    property string help
    property real size: 12
    property bool on: false
    // no tip meanwhile (a menu the button opened shows, over where the tip would be)
    property bool quiet: false
    readonly property bool hovering: hovered

    implicitWidth: 26
    implicitHeight: 26
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    contentItem: Symbol {
        name: root.symbol
        size: root.size
        font.weight: Font.Medium
        color: root.on ? Theme.violet : (root.hovering ? Theme.primary : Theme.secondary)
    }

    background: Rectangle {
        radius: 7
        color: root.hovering ? Theme.hoverFill : "transparent"
    }

    PlainToolTip {
        objectName: "iconButtonTip"
        text: root.help
        visible: root.hovering && root.help.length > 0 && !root.quiet
        delay: 700
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.help
    Accessible.description: root.help
}
