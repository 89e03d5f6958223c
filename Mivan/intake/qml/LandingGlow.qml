import QtQuick
import Mivel.Ui
import Mivel.Intake

// Makes the card inside glow briefly in `tint` when something lands in it: each time `token`
// changes, and once when first shown with `onAppear` (when something landed). The glow is a ring of light following the
// card's corner `radius` that brightens in a quarter second and fades over 1.6 s while a sheen
// crosses the card; where the view is still
// there is none (the final state). `landedAt` is when the last glow began. The card goes inside
// as the one child and takes the full size.
Item {
    id: root

    property int token: 0
    property real radius: 22
    property color tint: Theme.green
    property bool onAppear: false
    readonly property date landedAt: glowState.landedAt
    readonly property bool glowing: glowState.glowing && !Design.still
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    LandingGlowState {
        id: glowState
        token: root.token
        onAppear: root.onAppear
        onGlow: if (!root.still) { pulse.restart() }
    }
    Component.onCompleted: glowState.appeared()

    // Behind the card: a soft halo a little larger than it.
    Rectangle {
        id: halo
        objectName: "glowHalo"
        anchors.fill: parent
        anchors.margins: -6
        radius: root.radius + 6
        color: Theme.alpha(root.tint, 0.18)
        opacity: 0
        visible: opacity > 0
    }
    Item {
        id: holder
        width: root.width
        height: root.height
    }
    // Over the card: its edge lit in the tint.
    Rectangle {
        id: ring
        objectName: "glowRing"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 2
        border.color: Theme.alpha(root.tint, 0.9)
        opacity: halo.opacity
        visible: opacity > 0
    }

    // A sheen crossing the card from left to right in 1.1 s, turned 18°, then gone.
    property real sweep: 1
    Item {
        objectName: "glowSheenClip"
        anchors.fill: parent
        clip: true
        visible: root.sweep < 1
        Rectangle {
            objectName: "glowSheen"
            width: 0.35 * root.width
            height: root.height * 2
            y: -root.height / 2
            x: -0.6 * root.width + 1.4 * root.width * root.sweep
            rotation: 18
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.alpha(Theme.onAccent, 0) }
                GradientStop { position: 0.5; color: Theme.alpha(Theme.onAccent, 0.16) }
                GradientStop { position: 1; color: Theme.alpha(Theme.onAccent, 0) }
            }
        }
    }

    // A rise in 0.25 s and a fade over 1.6 s; the sheen alongside.
    ParallelAnimation {
        id: pulse
        SequentialAnimation {
            NumberAnimation { target: halo; property: "opacity"; from: 0; to: 1; duration: 250 }
            NumberAnimation { target: halo; property: "opacity"; to: 0; duration: 1600 }
        }
        NumberAnimation { target: root; property: "sweep"; from: 0; to: 1; duration: 1100 }
    }
    // A still view shows no glow, also one caught halfway.
    readonly property bool still: Design.still
    onStillChanged: if (still) { pulse.stop(); halo.opacity = 0; sweep = 1 }
}
