import QtQuick
import QtQuick.Shapes
import Mivel.Home

// A climate target as a ring that fills from 16° (a stub) to 30° (the whole ring), the target
// in its centre, the temperature now beside it and the Colder and Warmer keys, which step the
// target by one degree between 10° and 32°.
Row {
    id: root

    property real target: 21
    property var now: undefined
    signal pickTarget(real degrees)

    readonly property real fraction: Math.min(Math.max((target - 16) / 14, 0.02), 1)
    // Each of the arc's three glow strokes, so that together they reach 90 %.
    readonly property real glowLayerAlpha: 1 - Math.pow(1 - 0.9, 1 / 3)

    spacing: 16

    Item {
        width: 78
        height: 78
        // Six points larger than the ring on every side, so that its glow isn't cut off.
        Shape {
            anchors.fill: parent
            anchors.margins: -6
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: HomeLook.track
                strokeWidth: 7
                fillColor: HomeLook.clear
                capStyle: ShapePath.FlatCap
                PathAngleArc { centerX: 45; centerY: 45; radiusX: 35.5; radiusY: 35.5; startAngle: 0; sweepAngle: 360 }
            }
            // The arc's glow (radius 5, no offset, 90 %): three wider strokes of the arc under it,
            // which over each other give the glow's strength at the arc's edge, fading outwards.
            ShapePath {
                objectName: "arcGlow"
                strokeColor: HomeLook.faded(HomeLook.arc, root.glowLayerAlpha)
                strokeWidth: 7 + 2 * 5 * 3 / 3
                fillColor: HomeLook.clear
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 45; centerY: 45; radiusX: 35.5; radiusY: 35.5
                    startAngle: -90
                    sweepAngle: 360 * root.fraction
                    Behavior on sweepAngle { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
                }
            }
            ShapePath {
                objectName: "arcGlow"
                strokeColor: HomeLook.faded(HomeLook.arc, root.glowLayerAlpha)
                strokeWidth: 7 + 2 * 5 * 2 / 3
                fillColor: HomeLook.clear
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 45; centerY: 45; radiusX: 35.5; radiusY: 35.5
                    startAngle: -90
                    sweepAngle: 360 * root.fraction
                    Behavior on sweepAngle { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
                }
            }
            ShapePath {
                objectName: "arcGlow"
                strokeColor: HomeLook.faded(HomeLook.arc, root.glowLayerAlpha)
                strokeWidth: 7 + 2 * 5 * 1 / 3
                fillColor: HomeLook.clear
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 45; centerY: 45; radiusX: 35.5; radiusY: 35.5
                    startAngle: -90
                    sweepAngle: 360 * root.fraction
                    Behavior on sweepAngle { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
                }
            }
            ShapePath {
                objectName: "arc"
                strokeColor: HomeLook.arc
                strokeWidth: 7
                fillColor: HomeLook.clear
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 45; centerY: 45; radiusX: 35.5; radiusY: 35.5
                    startAngle: -90
                    sweepAngle: 360 * root.fraction
                    Behavior on sweepAngle { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: HomeLook.degrees(root.target)
            font.pixelSize: 21
            font.weight: Font.DemiBold
            color: HomeLook.ink
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            textFormat: Text.PlainText
            visible: root.now !== undefined && root.now !== null
            text: visible ? HomeLook.degrees(root.now) + " now" : ""
            font.pixelSize: 12
            color: HomeLook.grey
        }
        Row {
            spacing: 8
            StepKey {
                objectName: "colder"
                symbol: "\u2212"
                name: "Colder"
                height: 34
                onClicked: root.pickTarget(Math.min(Math.max(root.target - 1, 10), 32))
            }
            StepKey {
                objectName: "warmer"
                symbol: "+"
                name: "Warmer"
                height: 34
                onClicked: root.pickTarget(Math.min(Math.max(root.target + 1, 10), 32))
            }
        }
    }
}
