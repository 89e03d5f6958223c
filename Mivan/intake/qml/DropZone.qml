import QtQuick
import Mivel.Ui
import Mivel.Health

// The drop target shown over the whole page while files are dragged over it: a dimmed page, a
// border inset from its edges lit by a turning gradient of `tint`, pink and sky with a soft glow,
// and in the middle the `symbol` on a disc of `tint` floating over three rings that grow and fade,
// over the `title` and the `subtitle`. It comes in by itself when made (`appeared` starts false):
// rising and growing from 0.86 with a spring; with reduced motion it only fades and stands
// still; where the view is still it is in place at once. It takes no clicks: the page under it
// takes the drop.
Item {
    id: root

    property string title
    property string subtitle
    property string symbol: "arrow.down.doc.fill"
    property color tint: Theme.green
    property bool dark: Appearance.dark
    property bool appeared: false
    readonly property var spring: Motion.spring(0.45, 0.68)
    readonly property bool shows: appeared || Design.still
    readonly property bool moving: visible && !Design.still && !Appearance.reduceMotion
    // Seconds, driving the border's turn, the rings and the float.
    property real t: 0

    objectName: "dropZone"
    implicitWidth: 520
    implicitHeight: 420
    Component.onCompleted: appeared = true
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    NumberAnimation on t {
        from: 0; to: 3600; duration: 3600 * 1000; loops: Animation.Infinite
        running: root.moving
    }

    // The page under it, dimmed.
    Rectangle {
        objectName: "zoneBackdrop"
        anchors.fill: parent
        color: root.dark ? Theme.shadowAt(0.32 + 0.55 * 0.3) : Theme.glassLightAt(0.6)
        opacity: root.shows ? 1 : 0
        Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: 200 } }
    }

    // The border, inset 14, turning once every 4.5 seconds, with its glow under it.
    Canvas {
        id: border
        objectName: "zoneBorder"
        anchors.fill: parent
        opacity: root.shows ? 1 : 0
        readonly property real turn: (80 * root.t) % 360
        onTurnChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const inset = 14, r = 26
            const w = width - 2 * inset, h = height - 2 * inset
            if (w <= 2 * r || h <= 2 * r) return
            const g = ctx.createConicalGradient(width / 2, height / 2, turn * Math.PI / 180)
            g.addColorStop(0, root.tint)
            g.addColorStop(1 / 3, Theme.pink)
            g.addColorStop(2 / 3, Graphite.sky)
            g.addColorStop(1, root.tint)
            const outline = (lineWidth) => {
                const o = inset + lineWidth / 2
                ctx.beginPath()
                ctx.roundedRect(o, o, width - 2 * o, height - 2 * o, r - lineWidth / 2, r - lineWidth / 2)
                ctx.lineWidth = lineWidth
                ctx.strokeStyle = g
                ctx.stroke()
            }
            ctx.save()
            ctx.globalAlpha = 0.75
            ctx.shadowColor = root.tint
            ctx.shadowBlur = 14
            outline(7)
            ctx.restore()
            outline(2.5)
        }
    }

    Column {
        id: zone
        objectName: "zone"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: root.shows || Appearance.reduceMotion ? 0 : 18
        width: Math.min(parent.width - 64, 560)
        spacing: 22
        opacity: root.shows ? 1 : 0
        scale: root.shows || Appearance.reduceMotion ? 1 : 0.86
        Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
        Behavior on scale { enabled: !Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
        Behavior on anchors.verticalCenterOffset { enabled: !Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 220
            // Three rings, a third of a period apart, each growing from 96 to 216 and fading.
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    objectName: "zoneRing"
                    readonly property real q: root.moving ? ((index / 3 + root.t / 1.8) % 1) : index / 3
                    anchors.centerIn: parent
                    width: 96 + 120 * q
                    height: width
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: root.tint
                    opacity: (1 - q) * 0.7
                }
            }
            // The halo: a 96 disc of the tint blurred by 18 where effects are drawn; elsewhere a
            // wider, fainter disc stands in for its soft edge.
            Rectangle {
                objectName: "zoneHalo"
                anchors.centerIn: parent
                width: Appearance.effects ? 96 : 120
                height: width
                radius: width / 2
                color: Theme.alpha(root.tint, Appearance.effects ? 0.28 : 0.2)
                layer.enabled: Appearance.effects
                layer.effect: FastBlurEffect { radius: 18; transparentBorder: true }
            }
            // The icon's disc, casting the tint (70 %, 22 around) where effects are drawn.
            Rectangle {
                objectName: "zoneDisc"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: root.moving ? 5 * Math.sin(3.2 * root.t) : 0
                width: 92; height: 92; radius: 46
                layer.enabled: Appearance.effects
                layer.effect: DropShadowEffect { color: Theme.alpha(root.tint, 0.7); radius: 22; samples: 45; transparentBorder: true }
                gradient: Gradient {
                    GradientStop { position: 0; color: root.tint }
                    GradientStop { position: 1; color: Theme.alpha(root.tint, 0.65) }
                }
                border.width: 1
                border.color: Theme.glassLightAt(0.35)
                Symbol {
                    objectName: "zoneSymbol"
                    anchors.centerIn: parent
                    name: root.symbol
                    size: 38
                    color: Theme.onAccent
                }
            }
        }
        Column {
            width: parent.width
            spacing: 7
            Text {
                objectName: "zoneTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.weight: Font.Bold
                color: root.dark ? HealthKit.text : Theme.primary
            }
            SizedText {
                objectName: "zoneSubtitle"
                visible: text.length > 0
                width: parent.width
                size: 13.5
                weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.subtitle
                color: root.dark ? Theme.alpha(HealthKit.text, 0.7) : Theme.alpha(Theme.primary, 0.7)
            }
        }
    }
}
