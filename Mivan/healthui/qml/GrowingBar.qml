import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A zone's bar in a session's detail: over its track it grows to its share of the width (at
// least 4 points) `delay` seconds after it is first shown, each time it is made anew.
Item {
    id: root

    property real fraction: 0
    property color color: Theme.ember
    property real delay: 0
    property bool grown: false
    readonly property var spring: Motion.spring(0.7, 0.85)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: PageKit.white(0.07)
    }
    Rectangle {
        objectName: "bar"
        height: root.height
        radius: height / 2
        width: root.grown ? Math.max(4, root.width * Math.min(1, root.fraction)) : 0
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.lighter(root.color, 1.15) }
            GradientStop { position: 1; color: root.color }
        }
        Behavior on width { NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot } }
    }
    Timer {
        running: true
        interval: Math.max(0, (root.delay + 0.1) * 1000)
        onTriggered: root.grown = true
    }
}
