import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One lab marker of a blood panel: its name with the printed range and the test's date, the range
// bar (the range as a band, the value as a dot in the status colour, the test before as a ring),
// the change since the test before, the status pill, the value with its unit and a chevron. A click
// opens the marker's results over time under it (`toggled`), and under them its notes
// (MarkerNotes). Names and units come from the reports: plain text.
Item {
    id: root

    property var marker: ({})
    property bool expanded: false
    // The marker's notes (HealthModel.markerNotes), shown under the chart while the row is open.
    property var notes: undefined
    signal toggled()

    readonly property color statusColour: marker.status === "low" ? PageKit.statusAmber : marker.status === "high" ? PageKit.statusRed
                                          : marker.status === "inRange" ? PageKit.statusGreen : HealthKit.text
    readonly property var bar: marker.bar || ({ low: 0, high: 1, value: 0.5 })
    // The marker's results over time (HealthModel.markerHistory), drawn while the row is open.
    property var history: []
    function pointColour(status) { return status === "low" ? PageKit.statusAmber : status === "high" ? PageKit.statusRed : HealthKit.accent }

    objectName: "row-" + (marker.key || "")
    implicitHeight: column.implicitHeight + 28

    Rectangle {
        anchors.fill: parent
        color: hover.hovered ? PageKit.white(0.035) : "transparent"
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: root.toggled() }
    Accessible.role: Accessible.Button
    Accessible.name: (marker.name || "") + ", " + (marker.valueText || "") + " " + (marker.unit || "") + (marker.statusText ? ", " + marker.statusText : "")
    Accessible.onPressAction: root.toggled()

    ColumnLayout {
        id: column
        x: 20
        y: 14
        width: parent.width - 40
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Column {
                Layout.preferredWidth: Math.min(240, Math.max(170, column.width * 0.24))
                spacing: 3
                SizedText {
                    objectName: "markerName"
                    width: parent.width
                    elide: Text.ElideRight
                    text: root.marker.name || ""
                    size: 14.5
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
                Text {
                    objectName: "markerDetail"
                    width: parent.width
                    elide: Text.ElideRight
                    CutTip {}
                    textFormat: Text.PlainText
                    text: root.marker.detail || ""
                    font.pixelSize: 12
                    color: HealthKit.secondaryText
                }
            }
            // The range bar.
            Item {
                id: rangeBar
                objectName: "rangeBar"
                Layout.preferredWidth: Math.min(260, Math.max(120, column.width * 0.22))
                Layout.preferredHeight: 16
                readonly property bool hasRange: root.bar.hasLow === true || root.bar.hasHigh === true
                Rectangle {
                    visible: !rangeBar.hasRange
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 8
                    radius: 4
                    color: PageKit.white(0.1)
                }
                Item {
                    visible: rangeBar.hasRange
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 8
                    Rectangle {
                        visible: root.bar.hasLow === true
                        width: Math.max(rangeBar.width * root.bar.low - 1, 0)
                        height: 8
                        radius: 4
                        color: Theme.alpha(PageKit.statusAmber, 0.3)
                    }
                    Rectangle {
                        x: rangeBar.width * root.bar.low + (root.bar.hasLow ? 1 : 0)
                        width: Math.max(rangeBar.width * (root.bar.high - root.bar.low) - (root.bar.hasLow && root.bar.hasHigh ? 2 : 1), 4)
                        height: 8
                        radius: 4
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Theme.alpha(PageKit.statusGreen, 0.55) }
                            GradientStop { position: 0.5; color: Theme.alpha(PageKit.statusGreen, 0.9) }
                            GradientStop { position: 1; color: Theme.alpha(PageKit.statusGreen, 0.55) }
                        }
                    }
                    Rectangle {
                        visible: root.bar.hasHigh === true
                        x: rangeBar.width * root.bar.high + 1
                        width: Math.max(rangeBar.width - x, 0)
                        height: 8
                        radius: 4
                        color: Theme.alpha(PageKit.statusRed, 0.3)
                    }
                }
                // The way from the test before to this one: a faint trail brightening toward now.
                Rectangle {
                    id: previousTrail
                    objectName: "previousTrail"
                    readonly property real prevX: rangeBar.width * (root.bar.previous || 0)
                    readonly property real valueX: rangeBar.width * root.bar.value
                    readonly property bool rose: valueX >= prevX
                    visible: previousRing.visible
                    x: Math.min(prevX, valueX)
                    width: Math.abs(valueX - prevX)
                    height: 2
                    anchors.verticalCenter: parent.verticalCenter
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: PageKit.white(previousTrail.rose ? 0 : 0.45) }
                        GradientStop { position: 1; color: PageKit.white(previousTrail.rose ? 0.45 : 0) }
                    }
                }
                Rectangle {
                    id: previousRing
                    objectName: "previousRing"
                    visible: root.bar.previous !== undefined && Math.abs(root.bar.previous - root.bar.value) * rangeBar.width > 6
                    x: Math.min(Math.max(rangeBar.width * (root.bar.previous || 0) - 5.5, 0), rangeBar.width - 11)
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    radius: 5.5
                    color: "transparent"
                    border.width: 1.5
                    border.color: PageKit.white(0.55)
                    HoverHandler { id: ringHover }
                    PlainToolTip {
                        objectName: "previousHelp"
                        visible: ringHover.hovered
                        delay: 400
                        text: "Last test: " + (root.marker.previousText || "") + ((root.marker.unit || "").length > 0 ? " " + root.marker.unit : "")
                    }
                }
                Rectangle {
                    objectName: "valueDot"
                    x: Math.min(Math.max(rangeBar.width * root.bar.value - 7.5, 0), rangeBar.width - 15)
                    anchors.verticalCenter: parent.verticalCenter
                    width: 15
                    height: 15
                    radius: 7.5
                    color: PageKit.white(1)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 9
                        height: 9
                        radius: 4.5
                        color: rangeBar.hasRange ? root.statusColour : HealthKit.secondaryText
                    }
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
            SizedText {
                objectName: "markerChange"
                visible: (root.marker.change || "").length > 0
                text: root.marker.change || ""
                size: 11.5
                font.weight: Font.DemiBold
                opacity: text === "No change" ? 0.6 : 1
                color: root.marker.changeBetter === "better" ? PageKit.statusGreen : root.marker.changeBetter === "worse" ? PageKit.statusAmber
                                                                                                              : HealthKit.secondaryText
                HoverHandler { id: changeHover }
                PlainToolTip {
                    visible: changeHover.hovered && (root.marker.changeHelp || "").length > 0
                    delay: 500
                    text: root.marker.changeHelp || ""
                }
            }
            Rectangle {
                objectName: "statusPill"
                visible: (root.marker.statusText || "").length > 0
                implicitWidth: pill.implicitWidth + 16
                implicitHeight: pill.implicitHeight + 6
                radius: 6
                color: Theme.alpha(root.statusColour, 0.14)
                Text {
                    id: pill
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: root.marker.statusText || ""
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: root.statusColour
                }
            }
            Row {
                Layout.minimumWidth: 104
                layoutDirection: Qt.RightToLeft
                spacing: 3
                SizedText {
                    id: unitText
                    objectName: "markerUnit"
                    anchors.baseline: valueText.baseline
                    text: root.marker.unit || ""
                    size: 11.5
                    font.weight: Font.Medium
                    color: HealthKit.secondaryText
                }
                Text {
                    id: valueText
                    objectName: "markerValue"
                    textFormat: Text.PlainText
                    text: root.marker.valueText || ""
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: root.statusColour
                }
            }
            Text {
                textFormat: Text.PlainText
                text: "\u203a"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: PageKit.white(0.45)
                rotation: root.expanded ? 90 : 0
            }
        }
        // The results over time: the range as a band, a line through the results, each with its value.
        Rectangle {
            id: chart
            objectName: "markerChart"
            visible: root.expanded
            Layout.fillWidth: true
            implicitHeight: root.history.length >= 2 ? 180 : 90
            radius: 14
            color: PageKit.white(0.035)
            // Where a value stands, from the chart's top: the plot keeps 22 points above and below.
            function valueY(v) {
                const scale = root.marker.scale || { lo: 0, hi: 1 }
                const h = height - 44
                return 22 + h - (v - scale.lo) / (scale.hi - scale.lo) * h
            }
            // Made only while the row is open (a panel of closed rows builds no charts), and
            // drawn in from the left each time it opens.
            Loader {
                objectName: "markerChartLoader"
                anchors.fill: parent
                active: root.expanded
                sourceComponent: Component {
                    DrawIn {
                        objectName: "markerDrawIn"
                        delay: 0.1
                        Item {
                            id: plot
                            x: 16 + axisWidth
                            y: 22
                            // Room on the leading edge for the value axis's widest label.
                            readonly property real axisWidth: valueAxisMetrics.advanceWidth
                                                              + (root.history.length > 0 ? 8 : 0)
                            width: parent.width - 32 - axisWidth
                            height: parent.height - 44
                            // The value scale and its axis (healthfigures.h: lo, hi, ticks).
                            readonly property var scale: root.marker.scale || { lo: 0, hi: 1, ticks: [] }
                            // By date (the figures place each test between the first and the last).
                            function xAt(i) { return (root.history[i].x !== undefined ? root.history[i].x : 0.5) * width }
                            function yAt(v) { return chart.valueY(v) - y }
                            readonly property bool hasLow: !!(root.marker.bar && root.marker.bar.hasLow && root.marker.low !== undefined)
                            readonly property bool hasHigh: !!(root.marker.bar && root.marker.bar.hasHigh && root.marker.high !== undefined)
                            readonly property bool banded: root.history.length > 0 && (hasLow || hasHigh)
                            // The healthy band across the chart's dates, and the dashed bounds.
                            Rectangle {
                                objectName: "markerBand"
                                visible: plot.banded
                                width: plot.width
                                y: plot.hasHigh ? plot.yAt(root.marker.high) : 0
                                height: (plot.hasLow ? plot.yAt(root.marker.low) : plot.height) - y
                                color: Theme.alpha(PageKit.statusGreen, 0.10)
                            }
                            Repeater {
                                model: plot.banded ? [plot.hasLow ? root.marker.low : null, plot.hasHigh ? root.marker.high : null].filter(b => b !== null) : []
                                delegate: Shape {
                                    required property var modelData
                                    objectName: "markerBound"
                                    width: plot.width
                                    height: 1
                                    y: plot.yAt(modelData)
                                    ShapePath {
                                        strokeColor: Theme.alpha(PageKit.statusGreen, 0.45)
                                        strokeWidth: 1
                                        strokeStyle: ShapePath.DashLine
                                        dashPattern: [4, 4]
                                        startX: 0
                                        startY: 0
                                        PathLine { x: plot.width; y: 0 }
                                    }
                                }
                            }
                            TextMetrics {
                                id: valueAxisMetrics
                                font.pixelSize: 10
                                text: (plot.scale.ticks || []).reduce((w, t) => t.text.length > w.length ? t.text : w, "")
                            }
                            // The value axis on the leading edge: a faint grid line and its number at each tick.
                            Repeater {
                                objectName: "markerValueTicks"
                                model: root.history.length > 0 ? (plot.scale.ticks || []) : []
                                delegate: Item {
                                    required property var modelData
                                    y: plot.height - modelData.y * plot.height
                                    width: plot.width
                                    Rectangle {
                                        width: plot.width
                                        height: 1
                                        color: PageKit.white(0.06)
                                    }
                                    Text {
                                        objectName: "valueTickText"
                                        x: -width - 6
                                        y: -height / 2
                                        textFormat: Text.PlainText
                                        text: modelData.text
                                        font.pixelSize: 10
                                        color: PageKit.white(0.45)
                                    }
                                }
                            }
                            // The date axis: a faint grid line and "MMM yy" at each tick.
                            Repeater {
                                objectName: "markerTicks"
                                model: root.marker.ticks || []
                                delegate: Item {
                                    required property var modelData
                                    x: modelData.x * plot.width
                                    height: plot.height
                                    Rectangle {
                                        width: 1
                                        height: plot.height
                                        color: PageKit.white(0.06)
                                    }
                                    Text {
                                        objectName: "tickText"
                                        x: Math.max(-parent.x, Math.min(-width / 2, plot.width - parent.x - width))
                                        y: plot.height + 4
                                        textFormat: Text.PlainText
                                        text: modelData.text
                                        font.pixelSize: 10
                                        color: PageKit.white(0.45)
                                    }
                                }
                            }
                            Shape {
                                objectName: "markerLine"
                                visible: root.history.length >= 2
                                anchors.fill: parent
                                ShapePath {
                                    strokeColor: HealthKit.accent
                                    strokeWidth: 2.5
                                    fillColor: "transparent"
                                    capStyle: ShapePath.RoundCap
                                    PathSvg {
                                        path: Charts.monotoneLine(root.history.map((h, i) => ({ x: plot.xAt(i), y: plot.yAt(h.value) })))
                                    }
                                }
                            }
                            Repeater {
                                objectName: "markerPoints"
                                model: root.history
                                delegate: Item {
                                    required property var modelData
                                    required property int index
                                    x: plot.xAt(index)
                                    y: plot.yAt(modelData.value)
                                    Rectangle {
                                        x: -4
                                        y: -4
                                        width: 8
                                        height: 8
                                        radius: 4
                                        color: root.pointColour(modelData.status)
                                    }
                                    // Centred on the point, kept inside the chart at its two ends.
                                    function labelX(label) { return Math.max(-x - 8, Math.min(-label.width / 2, plot.width - x + 8 - label.width)) }
                                    Text {
                                        objectName: "markerPointValue"
                                        x: parent.labelX(this)
                                        y: -20
                                        textFormat: Text.PlainText
                                        text: modelData.text
                                        font.pixelSize: 11
                                        font.bold: true
                                        color: HealthKit.secondaryText
                                    }
                                }
                            }
                            // The pointer snaps to the nearest test (the first on a tie); its
                            // bubble tells the date, the value with its unit and the healthy range.
                            ChartHover {
                                objectName: "markerHover"
                                anchors.fill: parent
                                readonly property var xs: root.history.map(h => h.x)
                                valueAt: function(px) { return px >= 0 && px <= plot.width && plot.width > 0 ? px / plot.width : null }
                                positionOf: function(v) { return v * plot.width }
                                snap: function(v) {
                                    const i = ChartKit.nearestIndex(xs, v)
                                    return i < 0 ? null : xs[i]
                                }
                                bubble: function(v) {
                                    if (root.history.length < 2)
                                        return null
                                    const h = root.history[xs.indexOf(v)]
                                    if (!h)
                                        return null
                                    return { title: h.dateText,
                                             rows: [{ color: root.pointColour(h.status), label: root.marker.name || "", value: h.bubbleValue }],
                                             note: h.note }
                                }
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "markerAnother"
                visible: root.history.length <= 1
                anchors.horizontalCenter: parent.horizontalCenter
                // Over the middle of the chart, unless the one result stands there: then just above
                // or below its point and value (20 points above the point to 4 below), whichever is
                // nearer the middle and clear of the date under the plot.
                y: {
                    const middle = (parent.height - height) / 2
                    if (root.history.length !== 1)
                        return middle
                    const at = chart.valueY(root.history[0].value)
                    const top = at - 20 - 2, bottom = at + 4 + 2
                    if (middle + height <= top || middle >= bottom)
                        return middle
                    const above = top - height, below = bottom
                    const fits = t => t >= 0 && t + height <= parent.height - 22
                    const picks = [above, below].filter(fits).sort((a, b) => Math.abs(a - middle) - Math.abs(b - middle))
                    return picks.length > 0 ? picks[0] : middle
                }
                width: Math.min(implicitWidth, parent.width - 32)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: "Add another report to see how " + (root.marker.name || "") + " changes over time."
                font.pixelSize: 12
                color: HealthKit.secondaryText
            }
        }
        // The notes under the chart, made only while the row is open.
        Loader {
            objectName: "markerNotesLoader"
            active: root.expanded && root.notes !== undefined
            visible: active
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            sourceComponent: Component {
                MarkerNotes { notes: root.notes }
            }
        }
    }
}
