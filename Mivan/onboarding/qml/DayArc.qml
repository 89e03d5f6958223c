import QtQuick
import Mivel.Ui

// The working day on a half-circle sky: 5:00 at the left end, 14:00 at the top, 23:00 at the
// right end; the day is the arc from `start` to `end`, with a sun at the start and a moon at the
// end. It fills what the page gives it.
Item {
    id: arc
    property int start: 9
    property int end: 18
    property color textColour: Theme.onAccent

    // Both ends glide along the circle.
    property real shownStart: start
    property real shownEnd: end
    Behavior on shownStart { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
    Behavior on shownEnd { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
    onShownStartChanged: canvas.requestPaint()
    onShownEndChanged: canvas.requestPaint()

    readonly property real centreX: width / 2
    readonly property real centreY: height + 10
    readonly property real radius: Math.max(0, Math.min(height + 5, width / 2 - 20))
    // An hour's angle in degrees, 180 at 5:00 to 360 at 23:00 (y grows downwards).
    function angle(hour) { return 180 + (hour - 5) / 18 * 180 }
    function pointAt(hour) {
        const a = angle(hour) * Math.PI / 180
        return Qt.point(centreX + radius * Math.cos(a), centreY + radius * Math.sin(a))
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 6
            ctx.lineCap = "round"
            ctx.strokeStyle = Theme.alpha(arc.textColour, 0.1)
            ctx.beginPath()
            ctx.arc(arc.centreX, arc.centreY, arc.radius, Math.PI, 2 * Math.PI, false)
            ctx.stroke()
            const g = ctx.createLinearGradient(arc.centreX - arc.radius, 0, arc.centreX + arc.radius, 0)
            g.addColorStop(0, Theme.amber)
            g.addColorStop(0.5, Theme.pink)
            g.addColorStop(1, Theme.violetDeep)
            ctx.strokeStyle = g
            ctx.shadowColor = Theme.alpha(Theme.pink, 0.7)
            ctx.shadowBlur = 8
            ctx.beginPath()
            ctx.arc(arc.centreX, arc.centreY, arc.radius, arc.angle(arc.shownStart) * Math.PI / 180,
                    arc.angle(arc.shownEnd) * Math.PI / 180, false)
            ctx.stroke()
        }
    }

    Symbol {
        objectName: "sun"
        readonly property point at: arc.pointAt(arc.shownStart)
        x: at.x - width / 2
        y: at.y - height / 2
        name: "sun.max.fill"
        size: 18
        color: Graphite.yellow
        // The sun glows orange; the moon doesn't.
        layer.enabled: Appearance.effects
        layer.effect: DropShadowEffect { color: Graphite.withOpacity(Graphite.orange, 0.8); radius: 10; samples: 21 }
    }
    Symbol {
        objectName: "moon"
        readonly property point at: arc.pointAt(arc.shownEnd)
        x: at.x - width / 2
        y: at.y - height / 2
        name: "moon.fill"
        size: 18
        color: Graphite.accentPale
    }
}
