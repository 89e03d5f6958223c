import QtQuick
import Mivel.Ui

// How many days a week: seven ring segments from twelve o'clock, clockwise, the first `count`
// lit, around the count over "day a week" / "days a week". The caller sizes it.
Item {
    id: ring
    property int count: 0
    // The page's text colour (white on the first run's dark ground).
    property color textColour: Theme.onAccent

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text + " " + unit.text

    // Lit segments glide as the count changes.
    property real shown: count
    Behavior on shown { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
    onShownChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const stroke = 14
            const r = Math.min(width, height) / 2 - stroke / 2 - 4
            const cx = width / 2, cy = height / 2
            ctx.lineWidth = stroke
            ctx.lineCap = "round"
            for (let i = 0; i < 7; ++i) {
                const from = (i / 7 + 0.008) * 2 * Math.PI - Math.PI / 2
                const to = ((i + 1) / 7 - 0.008) * 2 * Math.PI - Math.PI / 2
                const lit = i < Math.round(ring.shown)
                if (lit) {
                    const g = ctx.createConicalGradient(cx, cy, Math.PI / 2)
                    g.addColorStop(0, Graphite.accentSoft)
                    g.addColorStop(0.5, Theme.pink)
                    g.addColorStop(1, Graphite.accentSoft)
                    ctx.strokeStyle = g
                    ctx.shadowColor = Theme.alpha(Theme.orchid, 0.7)
                    ctx.shadowBlur = 8
                } else {
                    ctx.strokeStyle = Theme.alpha(ring.textColour, 0.1)
                    ctx.shadowBlur = 0
                }
                ctx.beginPath()
                ctx.arc(cx, cy, r, from, to, false)
                ctx.stroke()
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 0
        Text {
            id: label
            objectName: "ringCount"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: String(ring.count)
            color: ring.textColour
            font.pixelSize: 46
            font.bold: true
        }
        Text {
            id: unit
            objectName: "ringUnit"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.count === 1 ? "day a week" : "days a week"
            color: Theme.alpha(ring.textColour, 0.55)
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
