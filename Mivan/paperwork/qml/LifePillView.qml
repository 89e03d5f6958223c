import QtQuick
import Mivel.Ui

// A small tinted capsule with a symbol and a short text (an order's status, a return window).
Rectangle {
    id: root
    property string text: ""
    property string symbol: ""
    property color tint: "#F97316"

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.13)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Symbol { name: root.symbol; size: 11; color: root.tint; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "pillText"
            text: root.text
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: root.tint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
