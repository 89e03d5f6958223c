import QtQuick
import QtQuick.Window
import Mivel.Ui

// A band of light that sweeps once across the dashboard the first time it opens on a calendar
// day (never with reduced motion, never in a test run). Lay it over the window's content; it
// takes no pointer input.
Item {
    id: root

    // Where the band is, in band widths: -1 wholly left of the view, 1 wholly right.
    property real sweep: -1
    property bool playing: false
    readonly property bool reduceMotion: Appearance.reduceMotion

    enabled: false
    clip: true
    Accessible.ignored: true

    Rectangle {
        objectName: "band"
        visible: root.playing
        x: root.width * root.sweep * 1.4
        width: root.width * 1.4
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.35; color: "transparent" }
            GradientStop { position: 0.47; color: Theme.glassLightAt(0.12) }
            GradientStop { position: 0.50; color: Theme.alpha(Graphite.accentPale, 0.28) }
            GradientStop { position: 0.62; color: "transparent" }
        }
    }

    SequentialAnimation {
        id: crossing
        PauseAnimation { duration: 300 }
        NumberAnimation {
            target: root
            property: "sweep"
            to: 1
            duration: 1600
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.3, 0.7, 0.2, 1.0, 1, 1]
        }
    }

    Timer {
        id: end
        interval: 2200
        onTriggered: root.playing = false
    }

    // Runs when the curtain comes on screen: at the first frame its window shows with it in it.
    // A window as big as the dashboard takes a while to build its pages; a sweep started when
    // the curtain is made would be over before the window is first drawn.
    property bool started: false
    function play() {
        started = true
        if (!MorningCurtainGate.claim(reduceMotion))
            return
        playing = true
        crossing.start()
        end.start()
    }

    Connections {
        target: root.started ? null : root.Window.window
        function onFrameSwapped() {
            if (!root.started && root.visible && root.Window.window.visible)
                root.play()
        }
    }
}
