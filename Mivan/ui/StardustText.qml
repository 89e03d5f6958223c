import QtQuick
import Mivel.Ui

// A large figure that assembles itself from a swarm of coloured dots the first time it is
// shown: the text's glyphs are sampled into dots that swirl in for 1.6 seconds, then the text
// fades in over them. It plays once per view; with reduced motion or Design.still it is simply
// the text.
Item {
    id: root

    property string text
    property real size: 46
    property bool shown: false
    // The flight's state: begun, and over.
    property bool started: false
    property bool done: false
    readonly property bool still: Design.still
    readonly property bool reduceMotion: Appearance.reduceMotion
    readonly property bool textVisible: done || still || reduceMotion
    property bool completed: false

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        objectName: "label"
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: Math.max(1, Math.round(root.size))
        font.weight: Font.DemiBold
        font.letterSpacing: -1.2
        color: Graphite.text
        opacity: root.textVisible ? 1 : 0
        Behavior on opacity {
            enabled: root.done
            NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
        }
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
    }

    // The dots may start well outside the text: the layer reaches past it on every side.
    StardustLayer {
        id: dots
        objectName: "dots"
        readonly property real marginX: 100
        readonly property real marginY: 60
        x: -marginX
        y: -marginY
        width: label.width + 2 * marginX
        height: label.height + 2 * marginY
        origin: Qt.point(marginX, marginY)
        hueWidth: label.width
        visible: !root.done && !root.still && !root.reduceMotion && root.started
        enabled: false
        Accessible.ignored: true
    }

    NumberAnimation {
        id: flight
        target: dots
        property: "progress"
        from: 0
        to: 1
        duration: 1600
        easing.type: Easing.OutCubic // 1 - (1 - t)^3
        onFinished: root.finish()
    }

    function begin() {
        if (started || still || reduceMotion)
            return
        if (!dots.prepare(text, size)) {
            done = true
            return
        }
        started = true
        flight.start()
    }

    function finish() {
        done = true
    }

    // Plays when first shown with `shown` true, or when `shown` turns true later.
    onShownChanged: if (shown && completed) begin()
    Component.onCompleted: {
        completed = true
        if (shown)
            begin()
    }
}
