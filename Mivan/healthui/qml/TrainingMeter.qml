import QtQuick
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The small bar under "This week": the share of the usual week done, at least a 6-point stub,
// filling once shown; the usual week's hours under it.
Column {
    id: root

    property real fraction: 0
    property color tint: Theme.ember
    property string label
    property bool shown: false
    readonly property var spring: Motion.spring(1, 0.82)

    spacing: 4

    Item {
        width: root.width
        height: 6
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: PageKit.white(0.08)
        }
        Rectangle {
            objectName: "fill"
            height: 6
            radius: 3
            width: root.shown || Design.still ? Math.max(6, root.width * Math.min(1, root.fraction)) : 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.alpha(root.tint, 0.7) }
                GradientStop { position: 1; color: root.tint }
            }
            Behavior on width {
                enabled: !Design.still
                SequentialAnimation {
                    PauseAnimation { duration: 350 }
                    NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
                }
            }
        }
    }
    SizedText {
        objectName: "meterLabel"
        text: root.label
        size: 10.5
        font.weight: Font.Medium
        color: PageKit.white(0.45)
    }
}
