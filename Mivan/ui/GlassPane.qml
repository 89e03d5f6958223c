import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// The translucent card surface: a faint white sheen, a hairline border, and a highlight along the
// upper edge that fades within the top quarter. No blur: a tint over whatever lies behind.
// The shape is a rounded rectangle of `radius` (half the height makes a capsule).
Item {
    id: root

    property real radius: 16
    property bool hover: false

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.glassLightAt(0.075) }
            GradientStop { position: 1; color: Theme.glassLightAt(0.035) }
        }
    }

    // The border and its highlight: bands centred on the outline, filled.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillRule: ShapePath.OddEvenFill
            fillColor: Theme.glassLightAt(root.hover ? 0.14 : 0.09)
            PathSvg { path: Graphite.ringPath(root.width, root.height, root.radius, 1) }
        }
        ShapePath {
            strokeWidth: -1
            fillRule: ShapePath.OddEvenFill
            fillGradient: LinearGradient {
                x1: root.width / 2; y1: 0
                x2: root.width / 2; y2: root.height * 0.25
                GradientStop { position: 0; color: Theme.glassLightAt(0.10) }
                GradientStop { position: 1; color: "transparent" }
            }
            PathSvg { path: Graphite.ringPath(root.width, root.height, root.radius, 1) }
        }
    }
}
