import QtQuick
import Mivel.Ui

// A small tinted capsule with a symbol and a short text, on one line.
Rectangle {
    id: root
    property string text: ""
    property string symbol: ""
    property color tint: Theme.secondary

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
            objectName: "pillText"
            text: root.text
            textFormat: Text.PlainText
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: root.tint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
