import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A round button with one symbol (the steppers' minus and plus).
AbstractButton {
    id: button
    required property QtObject flow
    property string symbol
    width: 40
    height: 40
    hoverEnabled: true
    Accessible.name: text
    opacity: enabled ? 1 : 0.35
    background: Rectangle {
        radius: 20
        color: Graphite.withOpacity(button.flow.colours.text, button.hovered ? 0.16 : 0.09)
    }
    contentItem: Symbol {
        name: button.symbol
        size: 15
        color: button.flow.colours.text
    }
}
