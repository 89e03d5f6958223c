import QtQuick
import Mivel.Ui

// A chart's pointer read-out, laid over the chart it fills: the pointer's x value (`valueAt` of
// its position inside the plot; none outside it) snapped by `snap` to the value to show, a
// vertical rule there and the caller's `bubble` above the plot's top. `picked` is written on
// every move (null when the pointer leaves); the rule and bubble follow the pointer itself.
// Nothing animates: the rule jumps from one snapped value to the next.
Item {
    id: root

    // The plot frame in this item's coordinates.
    property rect plot: Qt.rect(0, 0, width, height)
    // function(plotX) -> the x value there, or null.
    property var valueAt: function(plotX) { return plotX }
    // function(value) -> its horizontal position inside the plot, or NaN.
    property var positionOf: function(value) { return value }
    // function(value) -> the value to show, or null.
    property var snap: function(value) { return value }
    // function(value) -> the bubble {title, rows, note} for a shown value, or null for none
    // (the rule is still drawn).
    property var bubble: null

    property var pointer: null
    property var picked: null

    readonly property var shown: pointer === null ? null : snap(pointer)
    readonly property real shownX: {
        if (shown === null || shown === undefined)
            return NaN
        const x = positionOf(shown)
        return x === null || x === undefined ? NaN : x
    }
    readonly property bool drawn: isFinite(shownX)
    readonly property var bubbleData: drawn && bubble ? bubble(shown) || null : null

    function move(x) {
        const v = root.valueAt(x - root.plot.x)
        root.pointer = v === undefined ? null : v
        const s = root.pointer === null ? null : root.snap(root.pointer)
        root.picked = s === undefined ? null : s
    }

    function leave() {
        root.pointer = null
        root.picked = null
    }

    HoverHandler {
        id: hover
        onPointChanged: if (hovered) root.move(point.position.x)
        onHoveredChanged: if (!hovered) root.leave()
    }

    Rectangle {
        objectName: "rule"
        visible: root.drawn
        x: root.plot.x + (root.drawn ? root.shownX : 0)
        y: root.plot.y
        width: 1
        height: root.plot.height
        color: ChartKit.rule
    }

    ChartBubbleAt {
        visible: root.drawn && root.bubbleData !== null
        anchorX: root.plot.x + (root.drawn ? root.shownX : 0)
        chartWidth: root.width
        anchorY: root.plot.y
        ChartBubble {
            objectName: "bubble"
            title: root.bubbleData ? root.bubbleData.title || "" : ""
            rows: root.bubbleData ? root.bubbleData.rows || [] : []
            note: root.bubbleData ? root.bubbleData.note || "" : ""
        }
    }
}
