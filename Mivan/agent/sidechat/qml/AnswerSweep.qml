import QtQuick
import Mivel.Ui
import Mivel.SideChat

// A soft band of light that crosses the space it fills once, from outside the leading edge to
// beyond the trailing edge, when it appears. A new instance sweeps again.
Item {
    id: root

    property bool on: false
    readonly property var frame: SideChatLook.sweepBand(width, height, on)

    Rectangle {
        id: band
        objectName: "sweepBand"
        x: root.frame.x
        y: root.frame.y
        width: root.frame.width
        height: root.frame.height
        rotation: SideChatLook.sweepAngle
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Theme.glassLightAt(0.09) }
            GradientStop { position: 1; color: "transparent" }
        }
        Behavior on x {
            NumberAnimation { duration: 900; easing.type: Easing.OutQuad }
        }
    }

    Component.onCompleted: on = true
}
