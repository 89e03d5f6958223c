import QtQuick
import QtQuick.Shapes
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

    Item {
        id: holder
        width: root.width
        height: root.height
    }
    // Shader effects where the renderer draws them; flat shapes on the software one.
    readonly property bool drawnEffects: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software

    // Over the card, at the glow's strength: the tint's light, an 8 wide line inside the card's
    // edge blurred by 12 at 80 %, and the edge itself, a 2 wide line going from the tint to green
    // and back, top left to bottom right.
    Item {
        id: halo
        objectName: "glowHalo"
        anchors.fill: parent
        opacity: 0
        visible: opacity > 0
        Item {
            objectName: "glowLight"
            anchors.fill: parent
            opacity: root.drawnEffects ? 0.8 : 0.35
            layer.enabled: root.drawnEffects && halo.visible
            layer.effect: FastBlurEffect { radius: 12; transparentBorder: true }
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeWidth: -1
                    fillRule: ShapePath.OddEvenFill
                    fillColor: root.tint
                    PathSvg { path: Graphite.ringPath(halo.width, halo.height, root.radius, 8) }
                }
            }
        }
        Shape {
            id: ring
            objectName: "glowRing"
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillRule: ShapePath.OddEvenFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: ring.width; y2: ring.height
                    GradientStop { position: 0; color: root.tint }
                    GradientStop { position: 0.5; color: Theme.green }
                    GradientStop { position: 1; color: root.tint }
                }
                PathSvg { path: Graphite.ringPath(ring.width, ring.height, root.radius, 2) }
            }
        }
    }

    // A sheen crossing the card from left to right in 1.1 s, turned 18°, then gone; held inside
    // the card's rounded corners.
    property real sweep: 1
    Item {
        objectName: "glowSheenClip"
        anchors.fill: parent
        clip: true
        visible: root.sweep < 1
        layer.enabled: root.drawnEffects && visible
        layer.effect: OpacityMaskEffect { maskSource: sheenMask }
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
    Rectangle {
        id: sheenMask
        anchors.fill: parent
        radius: root.radius
        visible: false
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
