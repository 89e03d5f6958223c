import QtQuick
import Mivel.Ui

// A symbol in a 32-point rounded well, tinted when given a `tint`.
Rectangle {
    id: root

    property string symbol
    property var tint: undefined // a colour, or undefined for the plain well
    readonly property var look: Graphite.iconWell(tint)

    implicitWidth: 32
    implicitHeight: 32
    radius: 9
    color: look.fill
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        name: root.symbol
        size: 13.5
        font.weight: Font.DemiBold
        color: root.look.symbol
    }
}
