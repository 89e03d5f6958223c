import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// One end of the trip card's times row: the place (code, else city, else a dash), its city, the
// time and, when it isn't today, the day. `end` is one of the card model's "from" and "to".
ColumnLayout {
    id: root

    property var end: ({})
    property bool compact: false
    property bool leading: true

    readonly property int side: leading ? Qt.AlignLeft : Qt.AlignRight

    spacing: 1
    Layout.minimumWidth: 64

    Text {
        objectName: "place"
        text: root.end.label || ""
        textFormat: Text.PlainText
        Accessible.name: text
        font.pixelSize: root.end.codeShown ? (root.compact ? 28 : 34) : 17
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.round(font.pixelSize * 0.6)
        color: Theme.primary
        horizontalAlignment: root.leading ? Text.AlignLeft : Text.AlignRight
        Layout.alignment: root.side
    }
    Text {
        objectName: "city"
        visible: (root.end.city || "") !== ""
        text: root.end.city || ""
        textFormat: Text.PlainText
        Accessible.name: text
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.inkSoft
        Layout.alignment: root.side
    }
    Text {
        objectName: "time"
        text: root.end.time || " "
        textFormat: Text.PlainText
        Accessible.name: text
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.ink
        Layout.alignment: root.side
    }
    SizedText {
        objectName: "day"
        visible: (root.end.day || "") !== ""
        text: root.end.day || ""
        size: 11.5
        weight: Font.Medium
        color: Theme.inkSoft
        Layout.alignment: root.side
    }
}
