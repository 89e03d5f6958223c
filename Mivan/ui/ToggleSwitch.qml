// The kit's on/off switch: a rounded track with a round knob. Off, the track is a mid grey that
// stands out from the window's ground in light and dark alike (3:1 or more, as any control's
// edge must) with the knob in white on it; on, the track is the accent. Keyboard focus draws a
// ring; a disabled switch fades. Behaves as the Controls Switch it is (Space toggles, `toggled`).
// On a ground that is dark whatever the desktop's appearance (the graphite windows), set
// `darkGround`.
import QtQuick
import QtQuick.Controls
import Mivel.Ui

Switch {
    id: control

    implicitWidth: indicator.width + leftPadding + rightPadding
    implicitHeight: indicator.height + topPadding + bottomPadding
    padding: 2
    spacing: 0
    text: ""

    // Whether the ground below is dark: as the desktop's appearance, or always (graphite windows).
    property bool darkGround: Appearance.dark

    indicator: Rectangle {
        id: track
        objectName: "track"
        x: control.leftPadding
        y: (control.height - height) / 2
        width: 38
        height: 22
        radius: height / 2
        opacity: control.enabled ? 1 : 0.45
        // A grey between the ground and the white knob, 3:1 from each: a little lighter on dark.
        // On a window that stays dark in a light desktop, the dark grey is made from white too.
        color: control.checked ? Theme.violet
                               : control.darkGround && !Appearance.dark ? Theme.alpha(Theme.onAccent, 0.42)
                                                                        : Theme.alpha(Theme.primary, Appearance.dark ? 0.42 : 0.5)
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.primary, 0.8)
        Behavior on color { ColorAnimation { duration: Appearance.reduceMotion ? 0 : 120 } }

        Rectangle {
            id: knob
            objectName: "knob"
            width: 18
            height: 18
            radius: 9
            y: 2
            x: control.checked ? track.width - width - 2 : 2
            color: Theme.onAccent
            border.width: 1
            border.color: Theme.shadowAt(0.12)
            Behavior on x { NumberAnimation { duration: Appearance.reduceMotion ? 0 : 120; easing.type: Easing.OutCubic } }
        }
    }
    contentItem: Item {}
}
