import QtQuick
import Mivel.Ui

// The latest day's dot: a circle of `color` with a ring of the background colour, and behind
// it a ripple that grows to 2.6 times the dot and fades each time `trigger` changes (not when
// the dot first shows; never under Design.still or reduced motion).
Item {
    id: root

    property color color
    property color background: Graphite.canvas
    property var trigger

    width: 8
    height: 8

    onTriggerChanged: if (!Design.still && !Appearance.reduceMotion) ripple.restart()

    Rectangle {
        id: halo
        objectName: "ripple"
        anchors.fill: parent
        radius: width / 2
        color: Theme.alpha(root.color, 0.4)
        opacity: 0
    }

    SequentialAnimation {
        id: ripple
        PropertyAction { target: halo; property: "scale"; value: 1 }
        PropertyAction { target: halo; property: "opacity"; value: 0.6 }
        ParallelAnimation {
            NumberAnimation { target: halo; property: "scale"; to: 2.6; duration: 900; easing.type: Easing.OutCubic }
            NumberAnimation { target: halo; property: "opacity"; to: 0; duration: 900; easing.type: Easing.OutCubic }
        }
        PropertyAction { target: halo; property: "scale"; value: 1 }
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.color
        border.width: 2
        border.color: root.background
    }
}
