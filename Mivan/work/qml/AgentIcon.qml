import QtQuick
import Mivel.Ui
import Mivel.Work

// A coding agent's face: its maker's mark on an app-icon tile, a ring for what it is doing
// (working: a turning dashed blue ring; waiting: a pulsing amber one that glows; done: a still
// green one; idle: none) and a corner badge for where it runs (a check once done, else the laptop
// or the cloud). The ring moves only while `moving` (on screen, motion allowed); still, it stands at its
// start. The tooltip names the agent and where it runs.
Item {
    id: icon

    property string kind
    property string state: "idle" // "working", "waiting", "done", "idle"
    property bool cloud: false
    property real size: 28
    property bool moving: false
    readonly property string brand: WorkTheme.brand(kind)
    readonly property var tiles: ({
        claude: [Graphite.claudeTile, Graphite.claudeTileDeep], openai: [Graphite.text, Graphite.openaiTileDeep], gemini: [Graphite.geminiTile, Graphite.geminiTileDeep],
        cursor: [Graphite.cursorTile, Graphite.cursorTileDeep], copilot: [Graphite.copilotTile, Graphite.copilotTileDeep], other: [Graphite.otherTile, Graphite.otherTileDeep]
    })
    readonly property bool animates: moving && (state === "working" || state === "waiting") && !Design.still && !Appearance.reduceMotion
    property real t: 0
    // Still, it stands at its start whatever moment the ring had reached.
    onAnimatesChanged: if (!animates) t = 0

    width: size + 12
    height: size + 12
    Accessible.role: Accessible.Graphic
    Accessible.name: kind + (cloud ? " · in the cloud" : " · on this computer")

    // At most 30 pictures a second, the ring at the clock's time (seconds since 2001).
    Timer {
        interval: Math.round(1000 / 30)
        repeat: true
        running: icon.animates
        triggeredOnStart: true
        onTriggered: icon.t = Date.now() / 1000 - 978307200
    }

    // The ring, inside a frame of size + 10, in a canvas 3 wider each side for its glow.
    Canvas {
        id: ring
        objectName: "agentIconRing"
        anchors.centerIn: parent
        width: icon.size + 16
        height: icon.size + 16
        visible: icon.state !== "idle"
        // Within one turn: the scene's transforms are single precision, which this many seconds
        // of turning would lose.
        rotation: icon.state === "working" ? (icon.t * 0.8 * 180 / Math.PI) % 360 : 0
        readonly property real pulse: 0.5 + 0.5 * Math.sin(1.6 * icon.t)
        // Waiting, the ring glows amber with the pulse.
        readonly property real glow: icon.state === "waiting" ? 0.6 * pulse : 0
        onPulseChanged: if (icon.state === "waiting") requestPaint()
        onVisibleChanged: requestPaint()
        Connections { target: icon; function onStateChanged() { ring.requestPaint() } }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = icon.state === "waiting" ? 2.2 : 2
            const r = width / 2 - 3 - w / 2
            if (glow > 0) {
                // The glow: the ring again, wide and faint, fading outwards.
                for (const [across, share] of [[6, 0.35], [4, 0.5]]) {
                    ctx.lineWidth = across
                    ctx.strokeStyle = Theme.alpha(Graphite.amber, glow * share)
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                    ctx.stroke()
                }
            }
            ctx.lineWidth = w
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            if (icon.state === "working") {
                ctx.strokeStyle = Graphite.blue
                ctx.lineCap = "round"
                ctx.setLineDash([3 / w, 5 / w])
            } else if (icon.state === "waiting") {
                ctx.strokeStyle = Theme.alpha(Graphite.amber, 0.55 + 0.45 * pulse)
            } else {
                ctx.strokeStyle = Theme.alpha(Graphite.good, 0.7)
            }
            ctx.stroke()
        }
    }

    // The tile and the mark.
    Rectangle {
        anchors.centerIn: parent
        width: icon.size
        height: icon.size
        radius: 0.3 * icon.size
        gradient: Gradient {
            GradientStop { position: 0; color: icon.tiles[icon.brand][0] }
            GradientStop { position: 1; color: icon.tiles[icon.brand][1] }
        }
        // Its edge: white at 35 % at the top to 5 % at the bottom.
        WorkEdge {
            objectName: "agentTileEdge"
            anchors.fill: parent
            radius: parent.radius
            topColour: Theme.alpha(Graphite.white, 0.35)
            bottomColour: Theme.alpha(Graphite.white, 0.05)
        }
        AgentGlyph {
            anchors.centerIn: parent
            brand: icon.brand
            size: 0.52 * icon.size
        }
    }

    // Where it runs, or the check of a finished run.
    Rectangle {
        objectName: "agentIconBadge"
        readonly property real across: (icon.state === "done" ? 0.38 : 0.4) * icon.size
        width: across; height: across; radius: across / 2
        x: icon.width - width + 1
        y: icon.height - height + 1
        color: icon.state === "done" ? Graphite.good : Graphite.badge
        border.width: 2
        border.color: Graphite.canvas
        Symbol {
            anchors.centerIn: parent
            name: icon.state === "done" ? "checkmark" : icon.cloud ? "cloud.fill" : "laptopcomputer"
            size: (icon.state === "done" ? 0.2 : 0.17) * icon.size
            color: icon.state === "done" ? Graphite.white : Theme.alpha(Graphite.white, 0.85)
        }
    }

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered
        delay: 600
        text: icon.Accessible.name
    }
}
