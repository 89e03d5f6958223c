import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Health

// A progress ring around content: a faint track and an arc from twelve o'clock clockwise over
// `fraction` of the turn (at most a full circle, at least a dot), brightening towards its tip. The
// arc grows in when `shown` turns true. The content goes inside, centred.
Item {
    id: root

    property real fraction: 0
    property color tint: HealthKit.accent
    property bool shown: false
    property real lineWidth: 6
    default property alias content: centre.data

    readonly property real target: HealthKit.ringFraction(fraction, shown || Design.still)
    property real drawn: target
    readonly property real diameter: Math.max(0, Math.min(width, height) - lineWidth)
    readonly property var spring: Motion.spring(1.1, 1)

    Behavior on drawn {
        enabled: !Design.still
        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
    }

    Item {
        id: face
        anchors.centerIn: parent
        width: root.diameter
        height: root.diameter

        Shape {
            objectName: "track"
            anchors.fill: parent
            ShapePath {
                strokeWidth: root.lineWidth
                strokeColor: Theme.alpha(root.tint, 0.15)
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: face.width / 2; centerY: face.height / 2
                    radiusX: face.width / 2; radiusY: face.height / 2
                    startAngle: 0; sweepAngle: 360
                }
            }
        }

        Shape {
            objectName: "arc"
            anchors.fill: parent
            layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: GlowEffect { color: Theme.alpha(root.tint, 0.45); radius: 7; samples: 15; transparentBorder: true }
            ShapePath {
                strokeWidth: -1
                fillRule: ShapePath.WindingFill
                fillGradient: ConicalGradient {
                    centerX: face.width / 2; centerY: face.height / 2
                    // Counter-clockwise from the tip back to twelve o'clock.
                    angle: 90 - root.drawn * 360
                    GradientStop { position: 0; color: root.tint }
                    GradientStop { position: Math.min(1, Math.max(0.001, root.drawn)); color: Theme.alpha(root.tint, 0.55) }
                    GradientStop { position: 1; color: Theme.alpha(root.tint, 0.55) }
                }
                PathSvg { path: Charts.dialArc(face.width, -90, root.drawn * 360, root.lineWidth) }
            }
        }
    }

    Item {
        id: centre
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%"
}
