import QtQuick
import QtQuick.Shapes
import Mivel.LifeCards

// Coloured arcs on a faint track: each arc's path comes ready from the bento (LifeBento.ringArcs).
Item {
    id: root

    property var arcs: []
    property real lineWidth: 15
    readonly property real radius: Math.min(width, height) / 2 - lineWidth / 2

    Shape {
        objectName: "track"
        anchors.fill: parent
        ShapePath {
            strokeColor: LifeLook.whiteAt(0.06)
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.radius
                radiusY: root.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    Repeater {
        objectName: "arcs"
        model: root.arcs
        Shape {
            required property var modelData
            anchors.fill: parent
            ShapePath {
                strokeColor: modelData.colour
                strokeWidth: root.lineWidth
                capStyle: ShapePath.FlatCap
                fillColor: "transparent"
                PathSvg { path: modelData.path }
            }
        }
    }

    Accessible.ignored: true
}
