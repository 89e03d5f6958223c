import QtQuick
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Work

// The card a work view shows while its data is read: a small picture that loops every 2.4 s
// (`tokens`: the muncher crossing a made-up five-hour window once a loop; `code`: a trunk growing
// with three branches sprouting in turn; `focus`: seven bars rising one after another; `agents`:
// a breathing Claude mark) over its caption. Still (Design.still, reduced
// motion) it stands at the phase 0.6.
PageCard {
    id: loader

    property string kind: "focus" // "tokens", "code", "focus", "agents"
    property string text
    property bool still: Design.still || Appearance.reduceMotion
    property real t: 0
    readonly property real phase: still ? 0.6 : (t % 2.4) / 2.4

    // Bar b's height at phase φ: rising in the b-th seventh of the loop, 4 points at least.
    function barHeight(b, phi) {
        const g = Math.max(0, Math.min(1, 7 * phi - b))
        return Math.max(4, (0.5 + 0.5 * Math.sin(1.7 * b + 1)) * 50 * g)
    }
    // Where branch b leaves the trunk in a picture `w` wide.
    function branchStart(b, w) {
        return (0.15 + 0.28 * b) * w
    }

    // The clock: 24 times a second, the seconds since 1 January 2001, so every loader on screen
    // stands at the same point of its loop.
    Timer {
        interval: 1000 / 24
        repeat: true
        triggeredOnStart: true
        running: !loader.still && loader.visible
        onTriggered: loader.t = Date.now() / 1000 - 978307200
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Column {
        width: loader.width - 2 * loader.padding
        topPadding: 40 - loader.padding
        bottomPadding: 40 - loader.padding
        spacing: 14
        Item {
            objectName: "loaderPicture"
            width: 220; height: 60
            anchors.horizontalCenter: parent.horizontalCenter
            // tokens: the muncher, φ through its window.
            TokenMuncher {
                id: tokens
                objectName: "loaderMuncher"
                visible: loader.kind === "tokens"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                readonly property var at: visible ? WorkTheme.loaderMuncher(loader.phase) : ({})
                eaten: at.eaten || 0
                nearEnd: at.nearEnd === true
                label: at.label || ""
                lively: true
                Accessible.ignored: true
            }
            // focus: the bars.
            Row {
                visible: loader.kind === "focus"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Repeater {
                    model: 7
                    Rectangle {
                        required property int index
                        objectName: "loaderBar"
                        anchors.bottom: parent.bottom
                        width: 18; radius: 3
                        height: loader.barHeight(index, loader.phase)
                        color: Graphite.dusk
                    }
                }
            }
            // code: the trunk and its branches.
            Canvas {
                id: branches
                visible: loader.kind === "code"
                anchors.fill: parent
                readonly property real phase: loader.phase
                onPhaseChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const y0 = height / 2, x1 = phase * width
                    ctx.strokeStyle = Theme.alpha(Graphite.white, 0.5)
                    ctx.lineWidth = 2
                    ctx.beginPath(); ctx.moveTo(0, y0); ctx.lineTo(x1, y0); ctx.stroke()
                    const colours = [Graphite.blue, Graphite.accentSoft, Graphite.mint]
                    for (let b = 0; b < 3; ++b) {
                        const start = loader.branchStart(b, width)
                        if (x1 <= start)
                            continue
                        const end = Math.min(start + 0.2 * width, x1)
                        ctx.strokeStyle = colours[b]
                        ctx.beginPath(); ctx.moveTo(start, y0); ctx.quadraticCurveTo(start + 6, y0 - 18, end, y0 - 18); ctx.stroke()
                        ctx.fillStyle = Graphite.white
                        ctx.beginPath(); ctx.arc(start, y0, 4, 0, 2 * Math.PI); ctx.fill()
                    }
                }
            }
            // agents: the mark breathing.
            AgentGlyph {
                visible: loader.kind === "agents"
                anchors.centerIn: parent
                brand: "claude"
                size: 34
                scale: 0.85 + 0.15 * Math.sin(2 * Math.PI * loader.phase)
                opacity: 0.6 + 0.4 * Math.sin(2 * Math.PI * loader.phase)
            }
        }
        Text {
            objectName: "loaderText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: loader.text
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.alpha(Graphite.white, 0.55)
            Accessible.ignored: true
        }
    }
}
