import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// The working day from 07:00 to 21:00 as a sun's path: the dashed path, the part of the day gone
// in a warm gradient, the day's timed events as dots (grey once over, violet otherwise) and the
// sun at the present moment while it is between the two ends. `events`: [{id, title, start,
// end, allDay, tip}] with times in ms since 1970; `dayStart` the start of today in ms.
Item {
    id: arc

    property var events: []
    property real now: 0      // ms since 1970
    property real dayStart: 0 // ms since 1970
    readonly property real sunrise: dayStart + 25200 * 1000
    readonly property real sunset: dayStart + 75600 * 1000
    readonly property real h: 70

    implicitHeight: h + 10
    Accessible.role: Accessible.Graphic
    Accessible.name: "Today from 7 to 21 as the sun's path, with your meetings"

    // Where a moment stands on the path: {x, y}.
    function position(t) {
        const frac = (t - sunrise) / (sunset - sunrise)
        const angle = frac < 0 ? Math.PI : (1 - Math.min(frac, 1)) * Math.PI
        return { x: (width / 2 - 10) * Math.cos(angle) + width / 2, y: (h - 6) - (h - 18) * Math.sin(angle) }
    }
    function sunShown() {
        return sunrise < now && now < sunset
    }
    // How many of the path's sixty steps the part gone covers.
    function goneSteps() {
        const frac = Math.max(0, Math.min(1, (now - sunrise) / (sunset - sunrise)))
        return Math.max(1, Math.floor(60 * frac))
    }

    onWidthChanged: path.requestPaint()
    onNowChanged: path.requestPaint()
    onDayStartChanged: path.requestPaint()

    Canvas {
        id: path
        objectName: "sunPath"
        width: arc.width
        height: arc.h
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const at = i => arc.position(arc.sunrise + (arc.sunset - arc.sunrise) * i / 60)
            ctx.lineCap = "butt"
            ctx.lineWidth = 2
            ctx.strokeStyle = Theme.alpha(Graphite.white, 0.14)
            ctx.setLineDash([1.5, 2.5])
            ctx.beginPath()
            for (let i = 0; i <= 60; ++i) {
                const p = at(i)
                if (i === 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y)
            }
            ctx.stroke()
            ctx.setLineDash([])
            const g = ctx.createLinearGradient(0, 0, width, 0)
            g.addColorStop(0, Theme.alpha(Graphite.rose, 0.4))
            g.addColorStop(1, Graphite.amber)
            ctx.strokeStyle = g
            ctx.lineWidth = 2.5
            ctx.beginPath()
            const n = arc.goneSteps()
            for (let i = 0; i <= n; ++i) {
                const p = at(i)
                if (i === 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y)
            }
            ctx.stroke()
        }
    }

    Repeater {
        objectName: "sunEvents"
        model: arc.events.filter(e => !e.allDay)
        Rectangle {
            id: dot
            required property var modelData
            objectName: "sunEvent"
            readonly property var at: arc.position(modelData.start)
            x: at.x - 4.5
            y: at.y - 4.5
            width: 9; height: 9; radius: 4.5
            color: modelData.end <= arc.now ? Theme.alpha(Graphite.white, 0.3) : Graphite.accentPale
            HoverHandler { id: dotHover }
            PlainToolTip { visible: dotHover.hovered; text: dot.modelData.tip || "" }
        }
    }

    // The sun: light at its centre, amber at 10 from it, in an amber glow.
    Item {
        id: sun
        objectName: "sun"
        visible: arc.sunShown()
        readonly property var at: arc.position(arc.now)
        x: at.x - 9
        y: at.y - 9
        width: 18; height: 18
        WorkGlow { anchors.fill: parent; color: Graphite.amber; radius: 10; cornerRadius: 9; strength: 0.8 }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 9; centerY: 9; centerRadius: 10
                    focalX: 9; focalY: 9
                    GradientStop { position: 0; color: Graphite.sunPale }
                    GradientStop { position: 1; color: Graphite.amber }
                }
                PathAngleArc { centerX: 9; centerY: 9; radiusX: 9; radiusY: 9; startAngle: 0; sweepAngle: 360 }
            }
        }
    }

    Text { x: 10 - width / 2; y: arc.h + 6 - height / 2; text: "7"; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.alpha(Graphite.white, 0.4) }
    Text { x: arc.width - 10 - width / 2; y: arc.h + 6 - height / 2; text: "21"; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.alpha(Graphite.white, 0.4) }
}
