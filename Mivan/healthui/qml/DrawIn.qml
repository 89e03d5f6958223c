import QtQuick
import Mivel.Ui

// A chart that draws itself in from its leading edge: its content is shown through a clip that
// widens from nothing to the full width once, with a spring of response 1 s (no overshoot),
// started `delay` seconds after the content is visible on a page on screen. Under Design.still
// or reduced motion it is drawn from the first frame. Until then nothing is timed: the wait
// starts only on screen and stops when the page goes.
Item {
    id: root

    default property alias content: holder.data
    property real delay: 0 // seconds
    // Set once the wipe has started; it never goes back.
    property bool drawn: false

    readonly property bool still: Design.still || Appearance.reduceMotion
    readonly property bool onScreen: Design.pageOnScreen
    readonly property bool revealed: drawn || still
    readonly property var spring: Motion.spring(1, 1)
    // The shown share of the width, 0 to 1.
    readonly property real progress: wipe.width / Math.max(width, 1)

    function maybeDraw() {
        if (drawn || still)
            return
        if (visible && onScreen && width > 0) {
            if (!waiting.running)
                waiting.start()
        } else {
            waiting.stop()
        }
    }
    Component.onCompleted: maybeDraw()
    onVisibleChanged: maybeDraw()
    onOnScreenChanged: maybeDraw()
    onWidthChanged: maybeDraw()

    Timer {
        id: waiting
        objectName: "drawInWait"
        interval: Math.max(0, root.delay * 1000)
        onTriggered: root.drawn = true
    }

    Item {
        id: wipe
        objectName: "drawInWipe"
        height: root.height
        width: root.revealed ? root.width : 0
        clip: !root.revealed || motion.running
        // Only the wipe itself moves; a later change of the chart's width is taken at once.
        property bool settled: false
        Behavior on width {
            enabled: !root.still && !wipe.settled
            NumberAnimation {
                id: motion
                duration: root.spring.duration
                easing.type: root.spring.easingType
                onRunningChanged: if (!running && root.drawn) wipe.settled = true
            }
        }
        Item {
            id: holder
            width: root.width
            height: root.height
        }
    }
}
