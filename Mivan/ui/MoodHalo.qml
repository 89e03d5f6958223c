import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A soft glow in the mood's colour behind the assistant's mark; while it listens, two rings
// ripple out of it, the second half a cycle behind the first. Size it with its caller: the glow
// reaches 110 points from the centre. Decoration: no pointer input, hidden from accessibility.
Item {
    id: root

    property color color: Graphite.accent
    property bool listening: false
    // True while the rings ripple; follows whether they are there.
    property bool ripple: false
    readonly property var colorSpring: Motion.spring(1.2, 1)

    enabled: false
    Accessible.ignored: true

    Behavior on color {
        enabled: !root.Design.still
        ColorAnimation { duration: root.colorSpring.duration; easing.type: root.colorSpring.easingType }
    }

    Shape {
        objectName: "glow"
        anchors.centerIn: parent
        width: 220
        height: 220
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: 110; centerY: 110; centerRadius: 110
                focalX: 110; focalY: 110; focalRadius: 10
                GradientStop { position: 0; color: Theme.alpha(root.color, 0.55) }
                GradientStop { position: 0.5; color: Theme.alpha(root.color, 0.12) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 110
            PathArc { x: 220; y: 110; radiusX: 110; radiusY: 110 }
            PathArc { x: 0; y: 110; radiusX: 110; radiusY: 110 }
        }
    }

    Repeater {
        objectName: "rings"
        model: root.listening ? 2 : 0

        Rectangle {
            id: ring
            required property int index
            // 0 at the start of a cycle (small and bright), 1 at its end (wide and gone).
            property real progress: 0

            objectName: "ring" + index
            anchors.centerIn: parent
            width: Math.min(root.width, root.height)
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.alpha(root.color, 0.8 * (1 - progress))
            scale: 0.75 + 0.8 * progress
            antialiasing: true

            NumberAnimation on progress {
                id: cycle
                running: false
                from: 0
                to: 1
                duration: 2200
                easing.type: Easing.OutQuad
                loops: Animation.Infinite
            }
            Timer {
                interval: ring.index * 1100
                running: root.ripple
                onTriggered: cycle.start()
            }
            Component.onDestruction: cycle.stop()
        }
    }

    onListeningChanged: ripple = listening
    Component.onCompleted: ripple = listening
}
