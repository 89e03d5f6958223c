import QtQuick
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The week's mean strain on the 0 to 21 scale: a bar over its track, notched at 10, 14 and 18,
// growing from a 6-point stub once shown.
Item {
    id: root

    property real scaleValue: 0
    property string label // "Strain 12.3 of 21"
    property bool shown: false
    readonly property color activity: Theme.ember
    readonly property var spring: Motion.spring(1, 0.8)

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: 6
        radius: 3
        color: Theme.alpha(root.activity, 0.16)
    }
    Rectangle {
        objectName: "fill"
        anchors.verticalCenter: parent.verticalCenter
        height: 6
        radius: 3
        color: root.activity
        width: root.shown || Design.still ? Math.max(6, root.width * Math.min(1, root.scaleValue / 21)) : 6
        Behavior on width {
            enabled: !Design.still
            SequentialAnimation {
                PauseAnimation { duration: 400 }
                NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
            }
        }
    }
    Repeater {
        model: [10, 14, 18]
        Rectangle {
            required property int modelData
            anchors.verticalCenter: parent.verticalCenter
            x: root.width * modelData / 21 - 1
            width: 2
            height: 6
            color: HealthKit.backdropBase(true)
        }
    }

    Accessible.role: Accessible.Indicator
    Accessible.name: root.label
}
