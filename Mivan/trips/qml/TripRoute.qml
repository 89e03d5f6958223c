import QtQuick
import Mivel.Trips

// The route of a pass: where it leaves from and when, the line between the two ends with how
// far the journey has come and the travel time (or the share done) over it, and where it arrives.
Item {
    id: root

    property var pass: ({})
    property bool hero: false
    readonly property real progress: pass.progress || 0

    implicitHeight: Math.max(fromEnd.implicitHeight, toEnd.implicitHeight)

    component End: Column {
        property bool big: false
        property string code
        property string city
        property string time
        property bool trailing: false
        spacing: 2
        Text {
            anchors.right: parent.trailing ? parent.right : undefined
            text: parent.code.length > 0 ? parent.code : parent.city
            textFormat: Text.PlainText
            font.pixelSize: parent.big ? 30 : 24
            font.weight: Font.DemiBold
            color: TripLook.strong
        }
        Text {
            anchors.right: parent.trailing ? parent.right : undefined
            visible: parent.code.length > 0 && parent.city.length > 0
            text: parent.city
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: TripLook.muted
            elide: Text.ElideRight
            width: Math.min(implicitWidth, 160)
        }
        Text {
            anchors.right: parent.trailing ? parent.right : undefined
            visible: parent.time.length > 0
            text: parent.time
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: TripLook.text
        }
    }

    End {
        id: fromEnd
        objectName: "routeFrom"
        big: root.hero
        code: root.pass.fromCode || ""
        city: root.pass.fromCity || ""
        time: root.pass.departsText || ""
    }

    Item {
        id: middle
        anchors.left: fromEnd.right
        anchors.right: toEnd.left
        anchors.leftMargin: root.hero ? 20 : 16
        anchors.rightMargin: root.hero ? 20 : 16
        height: fromEnd.height

        Text {
            id: middleText
            objectName: "routeMiddle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 2
            text: root.pass.middle || ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: TripLook.muted
        }
        Rectangle {
            id: track
            y: middleText.y + middleText.implicitHeight + 8
            width: parent.width
            height: 2
            radius: 1
            color: TripLook.track
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, root.progress))
                height: parent.height
                radius: 1
                color: root.pass.kindColour || TripLook.muted
            }
        }
    }

    End {
        id: toEnd
        objectName: "routeTo"
        big: root.hero
        anchors.right: parent.right
        trailing: true
        code: root.pass.toCode || ""
        city: root.pass.toCity || ""
        time: root.pass.arrivesText || ""
    }
}
