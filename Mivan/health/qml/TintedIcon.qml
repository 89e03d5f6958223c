import QtQuick
import Mivel.Ui

// A label whose icon alone takes the tint: the symbol and the title side by side; the title
// keeps `color`.
Row {
    id: root

    property string symbol
    property string text
    property color tint
    property color color: Theme.primary
    property real size: 13

    spacing: 6

    Symbol { objectName: "icon"; name: root.symbol; size: root.size; color: root.tint; anchors.verticalCenter: parent.verticalCenter }
    Text { textFormat: Text.PlainText; objectName: "title"; text: root.text; font.pixelSize: root.size; color: root.color; anchors.verticalCenter: parent.verticalCenter }
}
