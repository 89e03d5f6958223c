import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A prominent button filled with its tint, white text (and a symbol before it when `symbol` is
// set), rounded corners of radius 8. The label is drawn at `size`, also between whole pixels.
Button {
    id: button
    property color tint: CardStyle.accent
    property string symbol: ""
    property real size: font.pixelSize > 0 ? font.pixelSize : 12

    padding: 6
    leftPadding: 10
    rightPadding: 10
    Accessible.name: text

    contentItem: Item {
        implicitWidth: labelRow.implicitWidth
        implicitHeight: labelRow.implicitHeight
        Row {
            id: labelRow
            anchors.centerIn: parent
            spacing: 5
            Symbol {
                objectName: "tintSymbol"
                visible: button.symbol !== ""
                name: button.symbol
                size: Math.round(button.size)
                color: Theme.onAccent
                anchors.verticalCenter: parent.verticalCenter
            }
            SizedText {
                objectName: "tintLabel"
                text: button.text
                size: button.size
                weight: button.font.weight
                color: Theme.onAccent
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        implicitHeight: 26
        radius: 8
        color: button.down ? Qt.darker(button.tint, 1.25) : button.hovered ? Qt.darker(button.tint, 1.1) : button.tint
        opacity: button.enabled ? 1 : 0.5
    }
}
