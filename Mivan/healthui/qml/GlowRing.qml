import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Health

// The day's recovery as a ring: a dark track and a rose arc from twelve o'clock clockwise over
// `fraction` of the turn with a soft rose glow, the number in the middle and "recovered" under
// it. The arc springs in 0.2 s after `shown` turns true (at once where motion is still) and back
// out when it turns false; a new fraction while it stays on is taken over as it is. The glow is a
// rose shadow of the arc (0.8, radius 9) where the renderer draws effects, else two wide faint
// strokes under the arc, which the software renderer draws. One accessible
// element: "Recovery 72 percent" (for a readiness score, which is no percentage, "Readiness 64").
Item {
    id: root

    property real fraction: 0
    property int value: 0
    property bool shown: false
    // False when the figure is the readiness score rather than a recovery.
    property bool isRecovery: true

    readonly property bool on: shown || Design.still
    // 0 … 1: how far the arc has come in; only changes of `on` move it.
    property real progress: on ? 1 : 0
    readonly property real drawn: Math.max(0, Math.min(1, fraction)) * progress
    readonly property real inset: 17
    readonly property real diameter: Math.max(0, Math.min(width, height) - 2 * inset)
    readonly property var spring: Motion.spring(1.1, 1)
    readonly property bool effects: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software

    objectName: "glowRing"

    Behavior on progress {
        enabled: !Design.still
        SequentialAnimation {
            PauseAnimation { duration: 200 }
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
        }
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
                strokeWidth: 16
                strokeColor: Graphite.track
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                PathAngleArc {
                    centerX: face.width / 2; centerY: face.height / 2
                    radiusX: face.width / 2; radiusY: face.height / 2
                    startAngle: 0; sweepAngle: 360
                }
            }
        }
        // The glow without effects: faint wide strokes along the arc.
        Shape {
            objectName: "glow"
            visible: root.drawn > 0 && !root.effects
            anchors.fill: parent
            ShapePath {
                strokeWidth: 34
                strokeColor: Theme.alpha(Theme.rose, 0.10)
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: face.width / 2; centerY: face.height / 2
                    radiusX: face.width / 2; radiusY: face.height / 2
                    startAngle: -90; sweepAngle: root.drawn * 360
                }
            }
            ShapePath {
                strokeWidth: 24
                strokeColor: Theme.alpha(Theme.rose, 0.22)
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: face.width / 2; centerY: face.height / 2
                    radiusX: face.width / 2; radiusY: face.height / 2
                    startAngle: -90; sweepAngle: root.drawn * 360
                }
            }
        }
        Shape {
            objectName: "arc"
            visible: root.drawn > 0
            anchors.fill: parent
            layer.enabled: root.effects
            layer.effect: DropShadowEffect {
                color: Theme.alpha(Theme.rose, 0.8)
                radius: 9
                samples: 19
                transparentBorder: true
            }
            ShapePath {
                strokeWidth: -1
                fillRule: ShapePath.WindingFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: face.width; y2: face.height
                    GradientStop { position: 0; color: Theme.rosePale }
                    GradientStop { position: 1; color: Theme.rose }
                }
                PathSvg { path: root.drawn > 0 ? Charts.dialArc(face.width, -90, root.drawn * 360, 16) : "" }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 4
        Text {
            objectName: "ringValue"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: String(root.value)
            font.pixelSize: 36
            font.weight: Font.Medium
            color: Graphite.text
        }
        SizedText {
            objectName: "ringWord"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.isRecovery ? "recovered" : "readiness"
            size: 11.5
            color: Graphite.textTertiary
        }
    }

    Accessible.role: Accessible.ProgressBar
    Accessible.name: root.isRecovery ? "Recovery " + root.value + " percent" : "Readiness " + root.value
}
