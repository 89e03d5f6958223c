import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A prominent button filled with its tint, white text, rounded corners of radius 8.
Button {
    id: button
    property color tint: CardStyle.accent

    padding: 6
    leftPadding: 10
    rightPadding: 10
    Accessible.name: text

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: Theme.onAccent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 26
        radius: 8
        color: button.down ? Qt.darker(button.tint, 1.25) : button.hovered ? Qt.darker(button.tint, 1.1) : button.tint
        opacity: button.enabled ? 1 : 0.5
    }
}
