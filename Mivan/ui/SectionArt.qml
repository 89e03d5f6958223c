import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// The illustration in a dashboard section's header: it rises into place the first time it is
// shown, glows in the section's colour and leans toward the pointer with a moving sheen.
// Decoration: hidden from accessibility.
Item {
    id: root

    property string section: "today"
    property real pictureHeight: 160
    property bool shown: false
    property point tilt: Qt.point(0, 0)
    readonly property bool reduceMotion: Appearance.reduceMotion
    readonly property bool still: Design.still
    readonly property bool showing: shown || still || reduceMotion
    readonly property point angles: SectionArtLook.angles(tilt, reduceMotion)
    readonly property var sheen: SectionArtLook.sheen(tilt)
    readonly property color tint: SectionArtLook.tint(section)
    readonly property var tiltSpring: Motion.spring(0.4, 0.75)
    readonly property var riseSpring: Motion.spring(0.7, 1)

    implicitWidth: picture.width
    implicitHeight: pictureHeight
    Accessible.ignored: true

    opacity: showing ? 1 : 0
    transform: Translate {
        id: rise
        y: root.showing ? 0 : 10
        // It rises as it fades in.
        Behavior on y {
            SequentialAnimation {
                PauseAnimation { duration: 100 }
                NumberAnimation { duration: root.riseSpring.duration; easing.type: root.riseSpring.easingType }
            }
        }
    }
    Behavior on opacity {
        SequentialAnimation {
            PauseAnimation { duration: 100 }
            NumberAnimation { duration: root.riseSpring.duration; easing.type: root.riseSpring.easingType }
        }
    }

    Component.onCompleted: shown = true

    // The glow behind: a disc of the section's colour, softened at its edge.
    Shape {
        id: glow
        objectName: "glow"
        readonly property real r: Math.min(picture.width, picture.height) / 2 * 1.05
        readonly property real soft: 36
        readonly property real extent: 2 * (r + soft)
        anchors.centerIn: picture
        width: extent
        height: extent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.extent / 2; centerY: glow.extent / 2; centerRadius: glow.extent / 2
                focalX: glow.extent / 2; focalY: glow.extent / 2
                GradientStop { position: 0; color: Theme.alpha(root.tint, 0.42) }
                GradientStop { position: Math.max(0, (glow.r - glow.soft) / (glow.r + glow.soft)); color: Theme.alpha(root.tint, 0.42) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: glow.extent / 2
            PathArc { x: glow.extent; y: glow.extent / 2; radiusX: glow.extent / 2; radiusY: glow.extent / 2 }
            PathArc { x: 0; y: glow.extent / 2; radiusX: glow.extent / 2; radiusY: glow.extent / 2 }
        }
    }

    Item {
        id: picture
        width: image.paintedWidth > 0 ? image.paintedWidth : root.pictureHeight
        height: root.pictureHeight

        transform: [
            Rotation {
                origin.x: picture.width / 2; origin.y: picture.height / 2
                axis { x: 0; y: 1; z: 0 }
                angle: root.angles.x
            },
            Rotation {
                origin.x: picture.width / 2; origin.y: picture.height / 2
                axis { x: 1; y: 0; z: 0 }
                angle: root.angles.y
            }
        ]

        Image {
            id: image
            objectName: "picture"
            height: root.pictureHeight
            fillMode: Image.PreserveAspectFit
            sourceSize.height: root.pictureHeight * 2
            source: SectionArtLook.picture(root.section)
            smooth: true
            mipmap: true
        }

        // The sheen lights only the picture's own pixels.
        GradientMaskEffect {
            objectName: "sheen"
            anchors.fill: image
            visible: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
            opacity: root.sheen.visible ? 1 : 0
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: root.sheen.start; color: "transparent" }
                GradientStop { position: root.sheen.peak; color: Theme.glassLightAt(0.22) }
                GradientStop { position: root.sheen.end; color: "transparent" }
            }
            maskSource: image
        }

        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: DropShadowEffect {
            color: Theme.shadowAt(0.35)
            radius: 14
            samples: 29
            verticalOffset: 10
            transparentBorder: true
        }
    }

    Behavior on tilt {
        PropertyAnimation { duration: root.tiltSpring.duration; easing.type: root.tiltSpring.easingType; easing.overshoot: root.tiltSpring.overshoot }
    }

    HoverHandler {
        id: hover
        onPointChanged: {
            if (hovered)
                root.tilt = SectionArtLook.tilt(point.position.x - picture.x, point.position.y - picture.y, root.pictureHeight)
        }
        onHoveredChanged: if (!hovered) root.tilt = Qt.point(0, 0)
    }
}
