import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Health

// A ring split into coloured parts ([{count, color}]) in proportion to their counts, with small
// gaps between two or more parts; the parts grow in one after another when `shown` turns true.
// The content goes inside, centred.
Item {
    id: root

    property var parts: []
    property bool shown: false
    property real lineWidth: 8
    default property alias content: centre.data

    readonly property var arcs: HealthKit.segmentArcs(parts.map(p => p.count), true)
    readonly property bool on: shown || Design.still
    readonly property real diameter: Math.max(0, Math.min(width, height) - lineWidth)
    readonly property var spring: Motion.spring(1.1, 1)

    Shape {
        objectName: "track"
        anchors.centerIn: parent
        width: root.diameter
        height: root.diameter
        ShapePath {
            strokeWidth: root.lineWidth
            strokeColor: Theme.alpha(Theme.primary, 0.07)
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.diameter / 2; centerY: root.diameter / 2
                radiusX: root.diameter / 2; radiusY: root.diameter / 2
                startAngle: 0; sweepAngle: 360
            }
        }
    }

    Repeater {
        model: root.arcs
        delegate: Shape {
            id: arc
            objectName: "segment"
            required property var modelData
            property real grown: root.on ? 1 : 0
            Behavior on grown {
                enabled: !Design.still
                SequentialAnimation {
                    PauseAnimation { duration: arc.modelData.index * 100 }
                    NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
                }
            }
            anchors.centerIn: parent
            width: root.diameter
            height: root.diameter
            ShapePath {
                strokeWidth: root.lineWidth
                strokeColor: root.parts[arc.modelData.index].color
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: root.diameter / 2; centerY: root.diameter / 2
                    radiusX: root.diameter / 2; radiusY: root.diameter / 2
                    startAngle: -90 + arc.modelData.from * 360
                    sweepAngle: (arc.modelData.to - arc.modelData.from) * 360 * arc.grown
                }
            }
        }
    }

    Item {
        id: centre
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
