import QtQuick
import Mivel.Ui

// A number that counts up from 0 to `value` once `shown` turns true (after `delay` seconds),
// each step written by `format`; a later change of `value` counts to the new one at once (before
// `shown`, it waits).
// Under Design.still or reduced motion it shows the final number from the first frame.
Text {
    id: root

    property real value: 0
    property bool shown: false
    property real delay: 0 // seconds
    property var format: function (v) { return String(v) }
    readonly property bool still: Design.still || Appearance.reduceMotion
    property real current: 0
    readonly property var arriveSpring: Motion.spring(1.1, 1)
    readonly property var changeSpring: Motion.spring(0.6, 1)
    // Set once made: the value's first binding is no change to count to.
    property bool made: false

    textFormat: Text.PlainText
    text: format(still ? value : current)
    maximumLineCount: 1

    function arrive() {
        if (current === value)
            return
        change.stop()
        arriving.restart()
    }

    SequentialAnimation {
        id: arriving
        PauseAnimation { duration: Math.max(0, root.delay * 1000) }
        NumberAnimation {
            target: root
            property: "current"
            to: root.value
            duration: root.arriveSpring.duration
            easing.type: root.arriveSpring.easingType
        }
    }
    NumberAnimation {
        id: change
        target: root
        property: "current"
        duration: root.changeSpring.duration
        easing.type: root.changeSpring.easingType
    }

    Component.onCompleted: {
        made = true
        if (shown)
            arrive()
    }
    onShownChanged: if (shown && made) arrive()
    onValueChanged: {
        // Before it shows the number stays at 0; showing counts up to the value then.
        if (!made || !shown)
            return
        arriving.stop()
        change.to = value
        change.restart()
    }
}
