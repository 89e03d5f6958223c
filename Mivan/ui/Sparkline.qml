import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// One metric's trend drawn small: the usual band, its median, each day's value (`dots`), the
// rolling average as a monotone line, life marks along the top and the latest day as a
// TodayDot in the standing's colour (or the picked day's point). Hovering picks the nearest
// day into `selected` and, from 50 points high, shows its bubble. Every number comes from
// SparklineGeometry (the headless scale, kept between frames); the chart wipes in from the leading edge the first
// time its page is on screen, at once under Design.still or reduced motion.
Item {
    id: root

    property var trend: ({ points: [], band: null, median: null, standing: "usual", domain: { low: -0.5, high: 1.5 } })
    property color color: Graphite.accent
    property var marks: []
    property bool dots: true
    // {from, to} dates, or null: from the first to the last point.
    property var days: null
    // The picked day (a date) or null; written by hovering, read to emphasise its point.
    property var selected: null
    // function(number) -> text, for the bubble and the spoken summary.
    property var describe: function(v) { return String(v) }
    property color background: Graphite.canvas
    property string label: qsTr("Last %1 days").arg(shape.count)

    readonly property alias geometry: shape
    readonly property color dotColour: Theme.alpha(color, 0.32)
    readonly property string summary: {
        const parts = []
        if (shape.latest !== null)
            parts.push(qsTr("latest %1").arg(describe(shape.latest)))
        if (shape.band !== null)
            parts.push(qsTr("usually %1 to %2").arg(describe(shape.band.low)).arg(describe(shape.band.high)))
        parts.push(ChartKit.standingLabel(shape.standing).toLowerCase())
        return parts.join(", ")
    }

    SparklineGeometry {
        id: shape
        trend: root.trend
        marks: root.marks
        days: root.days
        selected: root.selected
        width: root.width
        height: root.height
        dotSize: root.dots ? 3.6 : 0
    }

    implicitWidth: 200
    implicitHeight: 54

    // --- draw-in ---
    property bool drawn: false
    readonly property bool revealed: drawn || Design.still || Appearance.reduceMotion
    function maybeDraw() {
        if (!drawn && visible && onScreen)
            drawIn.start()
    }
    Component.onCompleted: maybeDraw()
    onVisibleChanged: maybeDraw()
    readonly property bool onScreen: Design.pageOnScreen
    onOnScreenChanged: maybeDraw()
    Timer {
        id: drawIn
        interval: 100
        onTriggered: root.drawn = true
    }

    Item {
        id: wipe
        objectName: "wipe"
        height: root.height
        width: root.revealed ? root.width : 0
        clip: !root.revealed || wipeMotion.running
        Behavior on width {
            enabled: !Design.still && !Appearance.reduceMotion
            NumberAnimation { id: wipeMotion; duration: 900; easing.type: Easing.OutCubic }
        }

        // The layers that don't follow the pointer, drawn once into a layer: a moving picked
        // day then redraws only its dot, not every path under it.
        Item {
            width: root.width
            height: root.height
            layer.enabled: true

        Rectangle {
            objectName: "band"
            visible: shape.hasBand
            x: shape.bandRect.x
            y: shape.bandRect.y
            width: shape.bandRect.width
            height: shape.bandRect.height
            color: Theme.alpha(root.color, 0.09)
        }

        Rectangle {
            objectName: "median"
            visible: shape.hasMedian
            y: shape.medianY - 0.5
            width: root.width
            height: 1
            color: Theme.alpha(root.color, 0.3)
        }

        SparklineDots {
            width: root.width
            height: root.height
            geometry: shape
            color: root.dotColour
        }

        Shape {
            width: root.width
            height: root.height
            ShapePath {
                strokeColor: root.color
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: shape.averagePath }
            }
        }

        }

        Repeater {
            model: shape.markList
            Symbol {
                required property var modelData
                x: modelData.x - width / 2
                y: modelData.y - height / 2
                name: modelData.symbol
                size: 8.5
                font.bold: true
                color: Graphite.textSecondary
            }
        }

        TodayDot {
            objectName: "today"
            visible: shape.hasEmphasis && !shape.picked
            x: shape.emphasis.x - width / 2
            y: shape.emphasis.y - height / 2
            color: ChartKit.standingColour(shape.standing, root.color)
            background: root.background
            trigger: shape.lastDay
        }

        Rectangle {
            objectName: "pickedDot"
            visible: shape.hasEmphasis && shape.picked
            x: shape.emphasis.x - 3.5
            y: shape.emphasis.y - 3.5
            width: 7
            height: 7
            radius: 3.5
            color: root.color
            border.width: 2
            border.color: root.background
        }
    }

    ChartHover {
        id: hover
        anchors.fill: parent
        valueAt: function(plotX) { return plotX >= 0 && plotX <= root.width ? plotX : null }
        snap: function(plotX) { return shape.snap(plotX) }
        positionOf: function(day) { return shape.dayX(day) }
        bubble: root.height < 50 ? null : function(day) {
            const p = shape.nearestPoint(day)
            if (!p)
                return null
            return {
                title: ChartKit.dayMonthLabel(p.day),
                rows: [{ color: root.color, label: qsTr("That day"), value: root.describe(p.value) },
                       { color: null, label: qsTr("7-day average"), value: root.describe(p.average) }]
            }
        }
        onPickedChanged: root.selected = picked
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: label
    Accessible.description: summary
}
