import QtQuick
import Mivel.Trips

// A passport drawn in the pass's glass look, 24 by 34: a warm orange cover lit from the top with
// a pale edge, the globe and the title lines stamped on it. Rectangles only, so the software
// renderer draws it as it is.
Item {
    id: root

    implicitWidth: 24
    implicitHeight: 34
    Accessible.ignored: true

    Rectangle {
        objectName: "passportCover"
        anchors.fill: parent
        radius: 3
        gradient: Gradient {
            GradientStop { position: 0; color: TripLook.passportTop }
            GradientStop { position: 1; color: TripLook.passportBottom }
        }
        border.width: 1
        border.color: TripLook.white(0.35)
    }
    // The glass's light over the upper half.
    Rectangle {
        x: 1; y: 1
        width: parent.width - 2
        height: parent.height / 2
        radius: 2
        gradient: Gradient {
            GradientStop { position: 0; color: TripLook.white(0.28) }
            GradientStop { position: 1; color: TripLook.white(0) }
        }
    }
    // The globe: a ring, its meridian and its equator.
    Item {
        x: (root.width - 12) / 2
        y: 7
        width: 12
        height: 12
        Rectangle { anchors.fill: parent; radius: 6; color: "transparent"; border.width: 1.2; border.color: TripLook.white(0.9) }
        Rectangle { anchors.centerIn: parent; width: 5; height: 12; radius: 2.5; color: "transparent"; border.width: 1; border.color: TripLook.white(0.7) }
        Rectangle { anchors.centerIn: parent; width: 12; height: 1; color: TripLook.white(0.7) }
    }
    Rectangle { x: (root.width - 12) / 2; y: 24; width: 12; height: 1.6; radius: 0.8; color: TripLook.white(0.8) }
    Rectangle { x: (root.width - 8) / 2; y: 27.5; width: 8; height: 1.2; radius: 0.6; color: TripLook.white(0.55) }
}
