import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// One metric's trend drawn small: the usual band, its median, each day's value (`dots`), the
// rolling average as a monotone line, life marks along the top and the latest day as a
// TodayDot in the standing's colour (or the picked day's point). Hovering picks the nearest
// day into `selected` and, from 50 points high, shows its bubble. Every number comes from
// ChartKit.sparkline (the headless scale); the chart wipes in from the leading edge the first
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
    property string label: qsTr("Last %1 days").arg(points.length)

    readonly property var points: trend && trend.points ? trend.points : []
    readonly property var geometry: ChartKit.sparkline(trend, marks, days, width, height, selected, dots ? 3.6 : 0)
    readonly property string summary: {
        const parts = []
        if (points.length > 0)
            parts.push(qsTr("latest %1").arg(describe(points[points.length - 1].value)))
        if (trend && trend.band)
            parts.push(qsTr("usually %1 to %2").arg(describe(trend.band.low)).arg(describe(trend.band.high)))
        parts.push(ChartKit.standingLabel(trend ? trend.standing : "usual").toLowerCase())
        return parts.join(", ")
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

        Rectangle {
            objectName: "band"
            readonly property var band: root.geometry.band
            visible: band !== null
            x: band ? band.x : 0
            y: band ? band.y : 0
            width: band ? band.width : 0
            height: band ? band.height : 0
            color: Theme.alpha(root.color, 0.09)
        }

        Rectangle {
            objectName: "median"
            visible: root.geometry.medianY !== null
            y: root.geometry.medianY !== null ? root.geometry.medianY - 0.5 : 0
            width: root.width
            height: 1
            color: Theme.alpha(root.color, 0.3)
        }

        Shape {
            width: root.width
            height: root.height
            ShapePath {
                strokeColor: "transparent"
                fillColor: Theme.alpha(root.color, 0.32)
                PathSvg { path: root.geometry.dotsPath }
            }
            ShapePath {
                strokeColor: root.color
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: root.geometry.averagePath }
            }
        }

        Repeater {
            model: root.geometry.marks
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
            readonly property var at: root.geometry.emphasis
            visible: at !== null && !root.geometry.picked
            x: at ? at.x - width / 2 : 0
            y: at ? at.y - height / 2 : 0
            color: ChartKit.standingColour(root.trend ? root.trend.standing : "usual", root.color)
            background: root.background
            trigger: root.points.length > 0 ? root.points[root.points.length - 1].day : null
        }

        Rectangle {
            objectName: "pickedDot"
            readonly property var at: root.geometry.emphasis
            visible: at !== null && root.geometry.picked
            x: at ? at.x - 3.5 : 0
            y: at ? at.y - 3.5 : 0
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
        snap: function(plotX) { return ChartKit.snap(root.trend, root.days, root.width, plotX) }
        positionOf: function(day) { return ChartKit.dayX(root.trend, root.days, root.width, day) }
        bubble: root.height < 50 ? null : function(day) {
            const p = ChartKit.nearestPoint(root.trend, day)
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
