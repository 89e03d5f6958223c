import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// What a meal did to blood glucose, for a sensor's readings around it: the verdict, the three
// hours after it against the level before as a chart, and one sentence. `glucose` is the meal
// card model's map; without a verdict in it nothing shows.
Rectangle {
    id: view

    property var glucose: ({})
    readonly property var g: glucose

    objectName: "glucose"
    readonly property bool shown: g.verdict !== undefined
    readonly property color tint: !shown ? Theme.green : (g.tone === "red" ? Theme.red : (g.tone === "orange" ? Theme.orange : Theme.green))
    visible: shown
    implicitHeight: glucoseColumn.implicitHeight + 24
    radius: 12
    color: Theme.alpha(Theme.primary, 0.06)
    ColumnLayout {
        id: glucoseColumn
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Glucose after it"
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.alpha(Theme.primary, 0.78)
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: verdictText.implicitWidth + 16
                implicitHeight: verdictText.implicitHeight + 6
                radius: height / 2
                color: Theme.alpha(view.tint, 0.14)
                SizedText {
                    id: verdictText
                    objectName: "glucoseVerdict"
                    anchors.centerIn: parent
                    text: view.shown ? view.g.verdict : ""
                    Accessible.name: "Glucose: " + text
                    size: 11.5
                    font.weight: Font.Bold
                    color: view.tint
                }
            }
        }
        // The three hours after the meal, the level before as a dashed line, the hours under it;
        // hovering shows the nearest reading.
        Item {
            objectName: "glucosePlot"
            Layout.fillWidth: true
            implicitHeight: 110
        Canvas {
            id: chart
            objectName: "glucoseChart"
            width: parent.width
            height: parent.height - axis.height - 4
            readonly property var points: view.shown ? view.g.points : []
            onPointsChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                if (points.length < 2)
                    return
                let low = view.g.baseline, high = view.g.baseline
                for (const p of points) {
                    low = Math.min(low, p.value)
                    high = Math.max(high, p.value)
                }
                const span = Math.max(high - low, 1)
                const x = m => m / 180 * (width - 2) + 1
                const y = v => height - 4 - (v - low) / span * (height - 8)
                ctx.strokeStyle = Theme.alpha(Theme.primary, 0.3)
                ctx.lineWidth = 1
                ctx.setLineDash([3, 4])
                ctx.beginPath()
                ctx.moveTo(0, y(view.g.baseline))
                ctx.lineTo(width, y(view.g.baseline))
                ctx.stroke()
                ctx.setLineDash([])
                ctx.fillStyle = Theme.alpha(view.tint, 0.18)
                ctx.beginPath()
                ctx.moveTo(x(points[0].minute), y(view.g.baseline))
                for (const p of points)
                    ctx.lineTo(x(p.minute), y(Math.max(p.value, view.g.baseline)))
                ctx.lineTo(x(points[points.length - 1].minute), y(view.g.baseline))
                ctx.closePath()
                ctx.fill()
                ctx.strokeStyle = view.tint
                ctx.lineWidth = 2
                ctx.beginPath()
                for (let i = 0; i < points.length; ++i) {
                    if (i === 0)
                        ctx.moveTo(x(points[i].minute), y(points[i].value))
                    else
                        ctx.lineTo(x(points[i].minute), y(points[i].value))
                }
                ctx.stroke()
            }
        }
        Item {
            id: axis
            objectName: "glucoseAxis"
            width: parent.width
            height: 14
            anchors.bottom: parent.bottom
            Repeater {
                model: [0, 60, 120, 180]
                SizedText {
                    required property int modelData
                    text: modelData === 0 ? "meal" : (modelData / 60) + " h"
                    size: 10
                    color: Theme.inkSoft
                    // Each label centred on its minute, the outer two kept inside the card.
                    x: Math.max(0, Math.min(axis.width - implicitWidth,
                                            modelData / 180 * (chart.width - 2) + 1 - implicitWidth / 2))
                }
            }
        }
        ChartHover {
            objectName: "glucoseHover"
            anchors.fill: parent
            plot: Qt.rect(0, 0, chart.width, chart.height)
            valueAt: function(x) { return (x - 1) / Math.max(chart.width - 2, 1) * 180 }
            snap: function(minute) {
                const i = view.shown ? ChartKit.nearestIndex(view.g.minutes, minute) : -1
                return i < 0 ? null : i
            }
            positionOf: function(i) {
                return view.shown && i < chart.points.length ? chart.points[i].minute / 180 * (chart.width - 2) + 1 : NaN
            }
            bubble: function(i) {
                if (!view.shown || i >= chart.points.length)
                    return null
                const p = chart.points[i]
                return { title: p.title, rows: [{ color: view.tint, label: "Glucose", value: p.reading }], note: p.note }
            }
        }
        }
        SizedText {
            objectName: "glucoseSentence"
            text: view.shown ? view.g.sentence : ""
            size: 11.5
            color: Theme.alpha(Theme.primary, 0.78)
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
