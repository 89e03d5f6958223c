import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Trips

// One end column of the route band: the place, in the hero layout its city, the time, and the
// date or the city below. It keeps its ideal width. `end` is one of RouteRowModel's ends.
ColumnLayout {
    id: root

    property var end: ({})
    property bool hero: false
    property bool leading: true

    readonly property int side: leading ? Qt.AlignLeft : Qt.AlignRight

    spacing: 0
    Layout.preferredWidth: implicitWidth
    Layout.minimumWidth: implicitWidth

    Text {
        objectName: "place"
        text: root.end.label || ""
        textFormat: Text.PlainText
        font.pixelSize: root.end.labelSize || 24
        font.bold: true
        font.letterSpacing: root.end.letterSpacing || 0
        color: TripLook.strong
        Layout.alignment: root.side
    }
    Text {
        objectName: "city"
        visible: (root.end.city || "") !== ""
        text: root.end.city || ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: TripLook.muted
        Layout.topMargin: 4
        Layout.alignment: root.side
    }
    Text {
        objectName: "time"
        text: root.end.time || " "
        textFormat: Text.PlainText
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: TripLook.strong
        Layout.topMargin: root.hero ? 6 : 8
        Layout.alignment: root.side
    }
    Text {
        objectName: "bottom"
        visible: (root.end.bottom || "") !== ""
        text: root.end.bottom || ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: TripLook.muted
        Layout.alignment: root.side
    }
}
