import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A glowing smooth line over a gradient area, mirrored faintly under its baseline, with a dot
// per value, an optional label at the last point and a read-out bubble for the value under the
// pointer. The line draws itself from left to right when the chart is shown. Every value,
// negative ones too, stays inside the chart.
Item {
    id: root

    property var values: []
    property color color: Graphite.accent
    property string label
    property bool shown: false
    property var titles: null
    property var describe: function (value) { return String(value) }
    // The hovered point, or -1.
    property int hovered: -1
    readonly property bool on: shown || Design.still || Appearance.reduceMotion
    property real drawn: on ? 1 : 0
    readonly property var geometry: Charts.line(values, width, height, 3.5)
    readonly property real plotHeight: geometry.plotHeight
    readonly property var points: geometry.points
    readonly property var lastPoint: points.length > 0 ? points[points.length - 1] : null
    readonly property color lineStart: Graphite.blend(color, Theme.glassLightAt(1), 0.35)
    readonly property var spring: Motion.spring(1.4, 1)

    function colourAt(opacity) {
        return Theme.alpha(color, opacity)
    }

    Behavior on drawn {
        SequentialAnimation {
            PauseAnimation { duration: 200 }
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
        }
    }

    Shape {
        objectName: "area"
        anchors.fill: parent
        opacity: root.drawn
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: root.height
                GradientStop { position: 0; color: root.colourAt(0.5) }
                GradientStop { position: 1; color: root.colourAt(0) }
            }
            PathSvg { path: root.geometry.areaPath }
        }
    }

    // The reflection: the area turned over the baseline, fading out within a fifth of the height.
    Shape {
        objectName: "reflection"
        anchors.fill: parent
        opacity: root.drawn
        transform: Scale { origin.y: root.plotHeight; yScale: -1 }
        ShapePath {
            strokeWidth: -1
            // Drawn before the turn, so the gradient runs up from the baseline.
            fillGradient: LinearGradient {
                x1: 0; y1: root.plotHeight
                x2: 0; y2: root.plotHeight - 0.22 * root.height
                GradientStop { position: 0; color: root.colourAt(0.35 * 0.55) }
                GradientStop { position: 1; color: root.colourAt(0) }
            }
            PathSvg { path: root.geometry.areaPath }
        }
    }

    Shape {
        objectName: "baseline"
        anchors.fill: parent
        ShapePath {
            strokeWidth: 1
            strokeColor: Theme.glassLightAt(0.2)
            fillColor: "transparent"
            startX: 0; startY: root.plotHeight
            PathLine { x: root.width; y: root.plotHeight }
        }
    }

    // The line, revealed from the left as it is drawn.
    Item {
        objectName: "lineReveal"
        width: root.width * root.drawn
        height: root.height
        clip: true
        Shape {
            objectName: "line"
            width: root.width
            height: root.height
            layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: GlowEffect {
                color: root.colourAt(0.9)
                radius: 7
                samples: 15
                transparentBorder: true
            }
            ShapePath {
                strokeWidth: -1
                fillRule: ShapePath.WindingFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: root.width; y2: 0
                    GradientStop { position: 0; color: root.lineStart }
                    GradientStop { position: 1; color: root.color }
                }
                PathSvg { path: root.geometry.lineOutline }
            }
        }
    }

    Repeater {
        objectName: "dots"
        model: root.points
        Rectangle {
            required property var modelData
            required property int index
            readonly property bool last: index === root.points.length - 1
            x: modelData.x - width / 2
            y: modelData.y - height / 2
            width: last ? 11 : 7
            height: width
            radius: width / 2
            color: last ? Theme.onAccent : Graphite.blend(root.color, Theme.glassLightAt(1), 0.4)
            border.width: 2
            border.color: root.color
            opacity: root.drawn
            antialiasing: true
            layer.enabled: last && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: GlowEffect {
                color: root.colourAt(0.9)
                radius: 8
                samples: 17
                transparentBorder: true
            }
        }
    }

    SizedText {
        id: labelText
        objectName: "label"
        readonly property point centre: root.lastPoint
            ? Charts.labelCentre(root.points, implicitWidth, root.width)
            : Qt.point(0, 0)
        visible: root.label.length > 0 && root.points.length > 0
        x: centre.x - implicitWidth / 2
        y: centre.y - implicitHeight / 2
        text: root.label
        size: 12.5
        font.weight: Font.Medium
        color: root.lineStart
        opacity: root.drawn
    }

    // The read-out for the point under the pointer.
    Item {
        id: readout
        objectName: "readout"
        anchors.fill: parent
        visible: root.hovered >= 0 && root.hovered < root.points.length
        readonly property var point: visible ? root.points[root.hovered] : ({ x: 0, y: 0 })

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: 1
                strokeColor: Theme.glassLightAt(0.35)
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 3]
                fillColor: "transparent"
                startX: readout.point.x; startY: 0
                PathLine { x: readout.point.x; y: root.plotHeight }
            }
        }

        ChartBubbleAt {
            anchorX: readout.point.x
            chartWidth: root.width
            anchorY: 0
            ChartBubble {
                objectName: "bubble"
                title: root.titles && root.hovered >= 0 && root.hovered < root.titles.length ? root.titles[root.hovered] : ""
                rows: root.hovered >= 0 && root.hovered < root.values.length
                    ? [{ color: root.color, label: qsTr("Total"), value: root.describe(root.values[root.hovered]) }]
                    : []
            }
        }
    }

    HoverHandler {
        id: pointer
        onPointChanged: if (hovered) root.hovered = Charts.hoverIndex(point.position.x, root.width, root.points.length)
        onHoveredChanged: if (!hovered) root.hovered = -1
    }

    Accessible.role: Accessible.Chart
    Accessible.name: root.label.length > 0 ? root.label : qsTr("Line chart")
}
