import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Work

// Three rings one inside the other, 168, 128 and 88 across: the five-hour window (blue), the busy
// time or the weekly limit (violet) and the time waited on the user (amber), each filled clockwise
// from the top by its share over a track of its colour. A share that isn't a number, or is 0 or
// below, still draws a dot at the top (0.004 of a turn); above 1 a full ring; each arc glows
// faintly in its colour, and shades from its colour at the top to a light one at its end. In the middle the number of agents running and
// "running". Shapes only (the software renderer has no shader effects).
Item {
    id: rings

    property real window: 0
    property real busy: 0
    property real waited: 0
    property int running: 0

    function share(value) {
        return typeof value !== "number" || isNaN(value) || value < 0 ? 0 : Math.min(value, 1)
    }
    readonly property var shares: [share(window), share(busy), share(waited)]
    readonly property real lineWidth: 15

    implicitWidth: 180
    implicitHeight: 180
    Accessible.role: Accessible.Graphic
    Accessible.name: running + " running"

    Repeater {
        model: [
            { across: 168, colour: WorkTheme.ringWindow, light: Theme.skyPale },
            { across: 128, colour: WorkTheme.ringBusy, light: Graphite.accentPale },
            { across: 88, colour: WorkTheme.ringWaited, light: Graphite.yellowPale }
        ]
        Shape {
            id: ring
            required property var modelData
            required property int index
            objectName: "agentRing" + index
            readonly property real radius: (modelData.across - rings.lineWidth) / 2
            // The arc's sweep in degrees, clockwise from the top: a dot at the least.
            readonly property real sweep: 360 * Math.max(rings.shares[index], 0.004)
            anchors.centerIn: parent
            width: modelData.across
            height: modelData.across
            ShapePath {
                strokeColor: Theme.alpha(ring.modelData.colour, 0.16)
                strokeWidth: rings.lineWidth
                fillColor: "transparent"
                PathAngleArc {
                    centerX: ring.width / 2; centerY: ring.height / 2
                    radiusX: ring.radius; radiusY: ring.radius
                    startAngle: -90; sweepAngle: 360
                }
            }
            // The arc's glow: the arc again, wider and faint in its colour.
            readonly property color glow: Theme.alpha(modelData.colour, 0.45)
            ShapePath {
                strokeColor: Theme.alpha(ring.modelData.colour, 0.45 * 0.3)
                strokeWidth: rings.lineWidth + 8
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: ring.width / 2; centerY: ring.height / 2
                    radiusX: ring.radius; radiusY: ring.radius
                    startAngle: -90; sweepAngle: ring.sweep
                }
            }
            // The value arc: a band 15 wide with round ends, filled (a stroke takes no gradient)
            // with a conical gradient about the centre from the base colour at the top to the
            // light colour at the arc's end. The gradient's positions run anticlockwise from its
            // angle, so the arc, clockwise from the top, runs from position 1 down to 1 − sweep;
            // the gap between its ends turns back from light to base halfway.
            readonly property real gap: Math.max(0, 1 - sweep / 360)
            ShapePath {
                objectName: "ringArc"
                strokeColor: "transparent"
                strokeWidth: -1
                fillRule: ShapePath.OddEvenFill
                fillGradient: ConicalGradient {
                    centerX: ring.width / 2; centerY: ring.height / 2
                    angle: 90
                    GradientStop { position: 0; color: ring.gap > 0 ? ring.modelData.colour : ring.modelData.light }
                    GradientStop { position: ring.gap / 2; color: ring.modelData.light }
                    GradientStop { position: ring.gap; color: ring.modelData.light }
                    GradientStop { position: 1; color: ring.modelData.colour }
                }
                PathSvg { path: WorkTheme.band(ring.width / 2, ring.height / 2, ring.radius, rings.lineWidth, 0, ring.sweep) }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 0
        Text {
            objectName: "ringsRunning"
            anchors.horizontalCenter: parent.horizontalCenter
            text: String(rings.running)
            textFormat: Text.PlainText
            color: Graphite.text
            font.pixelSize: 30
            font.weight: Font.Medium
            Accessible.ignored: true
        }
        SizedText {
            objectName: "ringsCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "running"
            color: Graphite.glassTertiary
            size: 11.5
            wrapMode: Text.NoWrap
            Accessible.ignored: true
        }
    }
}
