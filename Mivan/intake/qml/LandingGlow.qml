import QtQuick
import Mivel.Ui
import Mivel.Intake

// Makes the card inside glow briefly in `tint` when something lands in it: each time `token`
// changes, and once when first shown with `onAppear` (when something landed). The glow is a ring of light following the
// card's corner `radius` that brightens and fades over about a second; where the view is still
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

    SequentialAnimation {
        id: pulse
        NumberAnimation { target: halo; property: "opacity"; to: 1; duration: 250; easing.type: Easing.OutQuad }
        PauseAnimation { duration: 200 }
        NumberAnimation { target: halo; property: "opacity"; to: 0; duration: 850; easing.type: Easing.InOutQuad }
    }
    // A still view shows no glow, also one caught halfway.
    readonly property bool still: Design.still
    onStillChanged: if (still) { pulse.stop(); halo.opacity = 0 }
}
