import QtQuick
import Mivel.Ui

// A light along the upper edge of a rounded rectangle's 1-point outline, `strength` white at the
// top edge fading to nothing `reach` down. Laid over the shape (filling it). Drawn from flat
// rounded rectangles and thin gradient strips: the software renderer fills those directly and
// keeps their corners as images, where a rounded outline or a rounded gradient is filled as a
// path on every frame.
Item {
    id: root

    property real radius: 16
    property real strength: 0.10
    property real reach: height / 4

    // The corners' radius as drawn (never over half a side).
    readonly property real corner: Math.max(0, Math.min(radius, width / 2, height / 2))
    // The light's strength at `y`.
    function at(y) { return reach > 0 ? strength * Math.max(0, 1 - y / reach) : 0 }

    // The upper corners and edge in the tone halfway down them...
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
            border.color: Theme.glassLightAt(root.at(parent.height / 2))
        }
    }
    // ...and down the sides, fading out within the reach.
    component SideLight: Rectangle {
        y: root.corner
        width: 1
        height: root.reach - root.corner
        visible: height > 0
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.glassLightAt(root.at(root.corner)) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    SideLight { x: 0 }
    SideLight { x: root.width - 1 }
}
