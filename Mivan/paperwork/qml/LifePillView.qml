import QtQuick
import Mivel.Ui
import Mivel.Paperwork

// A small tinted capsule with a symbol and a short text (an order's status, a return window).
Rectangle {
    id: root
    property string text: ""
    property string symbol: ""
    property color tint: PaperworkLook.orange

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Theme.alpha(tint, 0.13)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Symbol { name: root.symbol; size: 11; color: root.tint; anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            objectName: "pillText"
            text: root.text
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: root.tint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
