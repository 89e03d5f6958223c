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
                color: Theme.inkSoft
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: verdictText.implicitWidth + 16
                implicitHeight: verdictText.implicitHeight + 6
                radius: height / 2
                color: Theme.alpha(view.tint, 0.14)
                Text {
                    id: verdictText
                    objectName: "glucoseVerdict"
                    anchors.centerIn: parent
                    text: view.shown ? view.g.verdict : ""
                    Accessible.name: "Glucose: " + text
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: view.tint
                }
            }
        }
        // The three hours after the meal, the level before as a dashed line.
        Canvas {
            id: chart
            objectName: "glucoseChart"
            Layout.fillWidth: true
            implicitHeight: 110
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
        Text {
            objectName: "glucoseSentence"
            text: view.shown ? view.g.sentence : ""
            Accessible.name: text
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.inkSoft
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
