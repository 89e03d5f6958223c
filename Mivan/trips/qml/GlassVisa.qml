import QtQuick
import Mivel.Trips

// A visa drawn in the pass's glass look, 24 by 34: a pale page with a soft red band, the
// written lines and a round stamp set askew. Rectangles only, so the software renderer draws it
// as it is.
Item {
    id: root

    implicitWidth: 24
    implicitHeight: 34
    Accessible.ignored: true

    Rectangle {
        objectName: "visaPage"
        anchors.fill: parent
        radius: 3
        gradient: Gradient {
            GradientStop { position: 0; color: TripLook.visaTop }
            GradientStop { position: 1; color: TripLook.visaBottom }
        }
        border.width: 1
        border.color: TripLook.faded(TripLook.passportTop, 0.7)
    }
    Rectangle { x: 3; y: 3; width: root.width - 6; height: 5; radius: 1.5; color: TripLook.visaBand }
    Repeater {
        model: [16, 12, 14]
        Rectangle {
            required property int index
            required property int modelData
            x: 4
            y: 11.5 + index * 3.5
            width: modelData
            height: 1.4
            radius: 0.7
            color: TripLook.faded(TripLook.visaInk, 0.45)
        }
    }
    // The stamp.
    Rectangle {
        x: root.width - 4 - width
        y: root.height - 4 - height
        width: 10
        height: 10
        radius: 5
        rotation: -15
        color: "transparent"
        border.width: 1.4
        border.color: TripLook.faded(TripLook.visaStamp, 0.8)
        Rectangle { anchors.centerIn: parent; width: 5; height: 1.4; color: TripLook.faded(TripLook.visaStamp, 0.8) }
    }
}
