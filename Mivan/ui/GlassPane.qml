import QtQuick
import Mivel.Ui

// The translucent card surface: a faint white sheen, a hairline border, and a highlight along the
// upper edge that fades within the top quarter. No blur: a tint over whatever lies behind.
// The shape is a rounded rectangle of `radius` (half the height makes a capsule).
// Drawn from flat rounded rectangles and thin gradient strips (see EdgeHighlight).
Item {
    id: root

    property real radius: 16
    property bool hover: false

    // The highlight's reach.
    readonly property real reach: height / 4

    // The sheen and the border.
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.glassLightAt(0.055)
        border.width: 1
        border.color: Theme.glassLightAt(root.hover ? 0.14 : 0.09)
    }
    // The highlight over the border, fading out within the top quarter.
    EdgeHighlight {
        anchors.fill: parent
        radius: root.radius
        reach: root.reach
    }
}
