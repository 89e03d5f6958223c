import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A gauge ring open at the bottom, with a glowing arc, a needle and a hub. `fraction` is 0...1;
// above 0.7 the arc glows hot. The arc sweeps out and the needle turns when the dial is shown.
Item {
    id: root

    property real fraction: 0
    property color tint: Graphite.accent
    property real lineWidth: 8
    property bool shown: false
    readonly property bool on: shown || Design.still || Appearance.reduceMotion
    // 0 for the empty dial, 1 for the dial showing its value.
    property real swept: on ? 1 : 0
    readonly property var full: Charts.dial(fraction, true)
    readonly property real diameter: Math.min(width, height)
    readonly property real valueSweep: full.valueSweep * swept
    readonly property real needleAngle: 274 * full.fraction * swept - 137
    readonly property var spring: Motion.spring(1, 0.62)

    Behavior on swept {
        SequentialAnimation {
            PauseAnimation { duration: 150 }
            NumberAnimation {
                duration: root.spring.duration
                easing.type: root.spring.easingType
                easing.overshoot: root.spring.overshoot
            }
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
                strokeWidth: root.lineWidth + 3
                strokeColor: Theme.glassLightAt(0.07)
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: face.width / 2; centerY: face.height / 2
                    radiusX: face.width / 2; radiusY: face.height / 2
                    startAngle: root.full.trackStart
                    sweepAngle: root.full.trackSweep
                }
            }
        }

        // The value arc: its outline filled with a sweep from the dim start to the bright tip.
        // The glow needs room beyond the ring, so the layer reaches past the face.
        Item {
            id: arcLayer
            readonly property real pad: root.lineWidth + 14
            x: -pad
            y: -pad
            width: face.width + 2 * pad
            height: face.height + 2 * pad
            layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: GlowEffect {
                color: Theme.alpha(root.tint, root.full.hot ? 0.95 : 0.55)
                radius: root.full.hot ? 9 : 5
                samples: root.full.hot ? 19 : 11
                transparentBorder: true
            }
            Shape {
                objectName: "arc"
                x: arcLayer.pad
                y: arcLayer.pad
                width: face.width
                height: face.height
                ShapePath {
                    strokeWidth: -1
                    fillRule: ShapePath.WindingFill
                    fillGradient: ConicalGradient {
                        centerX: face.width / 2; centerY: face.height / 2
                        // The gradient runs counter-clockwise from the arc's tip back to its start.
                        angle: -(root.full.trackStart + root.valueSweep)
                        GradientStop { position: 0; color: root.tint }
                        GradientStop { position: Math.min(1, Math.max(0.001, root.valueSweep / 360)); color: Theme.alpha(root.tint, 0.35) }
                        GradientStop { position: 1; color: Theme.alpha(root.tint, 0.35) }
                    }
                    PathSvg { path: Charts.dialArc(face.width, root.full.trackStart, root.valueSweep, root.lineWidth) }
                }
            }
        }

        // The needle, from near the rim to near the hub; straight up is 0 degrees.
        Item {
            objectName: "needle"
            anchors.fill: parent
            rotation: root.needleAngle
            Rectangle {
                x: (parent.width - width) / 2
                y: 3
                width: 2.5
                height: Math.max(0, parent.height / 2 - 6)
                radius: width / 2
                color: Theme.onAccent
                antialiasing: true
            }
        }

        Rectangle {
            objectName: "hub"
            anchors.centerIn: parent
            width: 9
            height: 9
            radius: 4.5
            color: Graphite.control
            border.width: 1
            border.color: Theme.glassLightAt(0.35)
        }
    }

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%"
}
