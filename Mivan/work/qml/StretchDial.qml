import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Work

// A stretch of hours on a 24-hour dial: midnight at the top, six at the right, noon at the
// bottom; a faint track, an hour tick each hour (longer every six), the stretch as a bright arc
// clockwise from `start` to `end`, and "9–11" over "tomorrow" in the middle.
Item {
    id: root

    property int start: 0
    property int end: 0

    implicitWidth: 118
    implicitHeight: 118
    Accessible.role: Accessible.StaticText
    Accessible.name: "Tomorrow " + start + ":00 to " + end + ":00"

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: PageKit.white(0.07)
            strokeWidth: 12
            fillColor: "transparent"
            PathAngleArc { centerX: 59; centerY: 59; radiusX: 59; radiusY: 59; startAngle: 0; sweepAngle: 360 }
        }
    }
    // The glow under the arc: the same arc, wider and faint.
    Shape {
        anchors.fill: parent
        visible: root.end > root.start
        ShapePath {
            strokeColor: Theme.alpha(Theme.skyLight, 0.18)
            strokeWidth: 22
            capStyle: ShapePath.RoundCap
            fillColor: "transparent"
            PathAngleArc { centerX: 59; centerY: 59; radiusX: 59; radiusY: 59; startAngle: root.start / 24 * 360 - 90; sweepAngle: (root.end - root.start) / 24 * 360 }
        }
    }
    // The arc: a band 12 wide with round ends, shaded from sky blue at the dial's bottom to
    // violet at its top.
    Shape {
        objectName: "stretchArc"
        anchors.fill: parent
        visible: root.end > root.start
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 118; x2: 0; y2: 0
                GradientStop { position: 0; color: Theme.skyLight }
                GradientStop { position: 1; color: Graphite.accentSoft }
            }
            PathSvg { path: WorkTheme.band(59, 59, 59, 12, root.start / 24 * 360, (root.end - root.start) / 24 * 360) }
        }
    }
    Repeater {
        model: 24
        Rectangle {
            required property int index
            readonly property bool major: index % 6 === 0
            x: 59 - width / 2
            y: 59 - 50 - height / 2
            width: 1.5
            height: major ? 8 : 4
            color: PageKit.white(major ? 0.4 : 0.15)
            transform: Rotation { origin.x: 0.75; origin.y: 50 + height / 2; angle: index / 24 * 360 }
        }
    }
    Column {
        anchors.centerIn: parent
        Text {
            objectName: "stretchHours"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.start + "\u2013" + root.end
            textFormat: Text.PlainText
            color: Theme.paleText
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        SizedText {
            objectName: "stretchTomorrow"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "tomorrow"
            color: PageKit.white(0.4)
            size: 11.5
            wrapMode: Text.NoWrap
        }
    }
}
