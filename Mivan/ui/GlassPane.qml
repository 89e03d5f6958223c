import QtQuick
import Mivel.Ui

// The translucent card surface: a faint white sheen, a hairline border, and a highlight along the
// upper edge that fades within the top quarter. No blur: a tint over whatever lies behind.
// The shape is a rounded rectangle of `radius` (half the height makes a capsule).
// Drawn from flat rounded rectangles and thin gradient strips: the software renderer fills those
// directly and keeps their corners as images, where a rounded outline or a rounded gradient is
// filled as a path on every frame.
Item {
    id: root

    property real radius: 16
    property bool hover: false

    // The corners' radius as drawn (never over half a side), and the highlight's reach.
    readonly property real corner: Math.max(0, Math.min(radius, width / 2, height / 2))
    readonly property real reach: height / 4
    // The highlight's strength at `y` (0.10 at the top edge, nothing from the top quarter down).
    function highlightAt(y) { return reach > 0 ? 0.10 * Math.max(0, 1 - y / reach) : 0 }

    // The sheen and the border.
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.glassLightAt(0.055)
        border.width: 1
        border.color: Theme.glassLightAt(root.hover ? 0.14 : 0.09)
    }
    // The highlight over the border: the upper corners and edge in the tone halfway down them...
    Item {
        width: parent.width
        height: Math.min(root.corner, root.reach)
        clip: true
        visible: height > 0
        Rectangle {
            width: parent.width
            height: root.height
            radius: root.radius
            color: "transparent"
            border.width: 1
            border.color: Theme.glassLightAt(root.highlightAt(parent.height / 2))
        }
    }
    // ...and down the sides, fading out within the top quarter.
    component SideHighlight: Rectangle {
        y: root.corner
        width: 1
        height: root.reach - root.corner
        visible: height > 0
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.glassLightAt(root.highlightAt(root.corner)) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    SideHighlight { x: 0 }
    SideHighlight { x: root.width - 1 }
}
