import QtQuick
import Mivel.Ui

// A coding agent maker's small mark, drawn on a canvas: Claude's twelve rays, OpenAI's six
// petals, Gemini's four-pointed sparkle, Cursor's cube, Copilot's goggles, else a violet dot.
Canvas {
    id: glyph
    property string brand: "other"
    property real size: 24
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: ({ claude: "Claude", openai: "OpenAI", gemini: "Gemini", cursor: "Cursor", copilot: "Copilot" })[brand] || "Agent"
    onBrandChanged: requestPaint()
    onSizeChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const cx = width / 2, cy = height / 2, r = Math.min(width, height) / 2
        if (brand === "claude") {
            ctx.strokeStyle = Graphite.claude
            ctx.lineWidth = 0.2 * r
            ctx.lineCap = "round"
            const reach = [0.98, 0.66, 0.8, 0.98, 0.8, 0.66, 0.98, 0.66, 0.8, 0.98, 0.8, 0.66]
            for (let i = 0; i < 12; ++i) {
                const a = 2 * Math.PI * i / 12 + 0.13
                ctx.beginPath()
                ctx.moveTo(cx + 0.16 * r * Math.cos(a), cy + 0.16 * r * Math.sin(a))
                ctx.lineTo(cx + reach[i] * r * Math.cos(a), cy + reach[i] * r * Math.sin(a))
                ctx.stroke()
            }
        } else if (brand === "openai") {
            ctx.strokeStyle = Graphite.ink
            ctx.lineWidth = 0.14 * r
            for (let i = 0; i < 6; ++i) {
                ctx.save()
                ctx.translate(cx, cy)
                ctx.rotate(i * Math.PI / 3 + 0.5)
                ctx.beginPath()
                ctx.roundedRect(-0.2 * r, -0.86 * r, 0.4 * r, 0.9 * r, 0.2 * r, 0.2 * r)
                ctx.stroke()
                ctx.restore()
            }
        } else if (brand === "gemini") {
            const g = ctx.createLinearGradient(0, height, width, 0)
            g.addColorStop(0, Graphite.geminiBlue); g.addColorStop(0.5, Graphite.geminiViolet); g.addColorStop(1, Graphite.geminiRose)
            ctx.fillStyle = g
            ctx.beginPath()
            ctx.moveTo(cx, cy - r)
            ctx.quadraticCurveTo(cx, cy, cx + r, cy)
            ctx.quadraticCurveTo(cx, cy, cx, cy + r)
            ctx.quadraticCurveTo(cx, cy, cx - r, cy)
            ctx.quadraticCurveTo(cx, cy, cx, cy - r)
            ctx.fill()
        } else if (brand === "cursor") {
            const face = (points, alpha) => {
                ctx.fillStyle = Theme.alpha(Graphite.white, alpha)
                ctx.beginPath()
                ctx.moveTo(points[0][0], points[0][1])
                for (let i = 1; i < points.length; ++i) ctx.lineTo(points[i][0], points[i][1])
                ctx.closePath()
                ctx.fill()
            }
            face([[cx, cy - 0.9 * r], [cx + 0.8 * r, cy - 0.45 * r], [cx, cy], [cx - 0.8 * r, cy - 0.45 * r]], 0.95)
            face([[cx - 0.8 * r, cy - 0.45 * r], [cx, cy], [cx, cy + 0.9 * r], [cx - 0.8 * r, cy + 0.45 * r]], 0.55)
            face([[cx, cy], [cx + 0.8 * r, cy - 0.45 * r], [cx + 0.8 * r, cy + 0.45 * r], [cx, cy + 0.9 * r]], 0.75)
        } else if (brand === "copilot") {
            ctx.strokeStyle = Graphite.white
            ctx.lineWidth = 0.16 * r
            ctx.beginPath(); ctx.ellipse(cx - 0.78 * r, cy - 0.3 * r, 0.72 * r, 0.6 * r); ctx.stroke()
            ctx.beginPath(); ctx.ellipse(cx + 0.06 * r, cy - 0.3 * r, 0.72 * r, 0.6 * r); ctx.stroke()
            ctx.fillStyle = Graphite.white
            ctx.beginPath(); ctx.roundedRect(cx - 0.9 * r, cy - 0.62 * r, 1.8 * r, 0.26 * r, 0.13 * r, 0.13 * r); ctx.fill()
        } else {
            ctx.fillStyle = Graphite.accentPale
            ctx.beginPath(); ctx.arc(cx, cy, r / 2, 0, 2 * Math.PI); ctx.fill()
        }
    }
}
