import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A small indeterminate progress ring. It stands still inside a page that sets Design.still.
Item {
    id: root

    property real size: 12
    property color color: Theme.ink

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Working")

    Shape {
        id: ring
        anchors.fill: parent
        ShapePath {
            strokeWidth: Math.max(1.5, root.size / 7)
            strokeColor: root.color
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2; centerY: root.size / 2
                radiusX: root.size / 2 - 1.5; radiusY: root.size / 2 - 1.5
                startAngle: -90; sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible && !root.Design.still
        }
    }
}
