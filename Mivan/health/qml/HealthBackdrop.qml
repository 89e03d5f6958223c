import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Health

// The tinted backdrop behind a health page: a solid base with two soft glows, one in `tint` near
// the top-left corner and one in the kit's violet towards the top right. The glows are radial
// gradients standing for the blurred circles (no live blur).
Item {
    id: root

    property color tint: HealthKit.accent
    property bool dark: Appearance.dark

    Rectangle {
        anchors.fill: parent
        color: HealthKit.backdropBase(root.dark)
    }

    Repeater {
        model: [
            { colour: root.tint, opacity: root.dark ? 0.2 : 0.16, frame: 0.7, blur: 130, dx: -0.22, dy: -0.32 },
            { colour: HealthKit.accent, opacity: root.dark ? 0.22 : 0.13, frame: 0.6, blur: 150, dx: 0.58, dy: -0.24 }
        ]
        delegate: Shape {
            required property var modelData
            readonly property real diameter: Math.min(modelData.frame * root.width, root.height)
            readonly property real reach: diameter / 2 + modelData.blur
            // The circle sits in its frame's top-left corner, then moves by the offset.
            readonly property real cx: modelData.dx * root.width + modelData.frame * root.width / 2
            readonly property real cy: modelData.dy * root.height + diameter / 2
            anchors.fill: parent
            clip: true
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: cx; centerY: cy; centerRadius: reach
                    focalX: cx; focalY: cy
                    GradientStop { position: 0; color: Theme.alpha(modelData.colour, modelData.opacity) }
                    GradientStop { position: Math.max(0, (diameter / 2 - modelData.blur / 2) / reach); color: Theme.alpha(modelData.colour, modelData.opacity * 0.8) }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathAngleArc { centerX: cx; centerY: cy; radiusX: reach; radiusY: reach; startAngle: 0; sweepAngle: 360 }
            }
        }
    }
}
