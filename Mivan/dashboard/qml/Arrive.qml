import QtQuick
import Mivel.Ui

// One block's entrance: until `shown` it is transparent, 18 points low, blurred with radius 6 and
// scaled to 0.97 about its top edge; then it springs into place (response 0.6 s, damping 0.84),
// 0.07 s after the block before it (`index`). Under Design.still it stands in place from the
// first frame, whatever `shown` is. The blur is drawn only where the renderer draws shader
// effects, and only while it is above nothing (the block is a layer just for its entrance); the
// software renderer draws the rest of the entrance without it. A page with an entrance of its
// own sets the blur, the scale before arriving, the spring's damping and the delay per place.
Item {
    id: root

    property int index: 0
    property bool shown: false
    default property alias content: holder.data
    readonly property bool still: Design.still
    readonly property bool arrived: shown || still
    property real blurRadius: 6
    property real smaller: 0.97
    property real damping: 0.84
    property real step: 0.07 // seconds of delay per place
    readonly property var spring: Motion.spring(0.6, damping)
    readonly property int wait: Math.round(index * step * 1000)
    property real lift: arrived ? 0 : 18
    property real grow: arrived ? 1 : smaller
    property real blur: arrived ? 0 : blurRadius

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: arrived ? 1 : 0

    Behavior on opacity {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.wait }
            NumberAnimation { duration: root.spring.duration; easing.type: Easing.OutCubic }
        }
    }
    Behavior on lift {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.wait }
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
        }
    }
    Behavior on grow {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.wait }
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
        }
    }

    Behavior on blur {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.wait }
            NumberAnimation { duration: root.spring.duration; easing.type: Easing.OutCubic }
        }
    }

    // Opacity (the root), offset, blur, scale: the layer blurs the moved block, and the blurred
    // picture is what is scaled.
    Item {
        id: holder
        width: root.width
        height: root.height
        y: root.lift
        scale: root.grow
        transformOrigin: Item.Top
        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software && root.blur > 0.05
        layer.effect: FastBlurEffect { radius: root.blur; transparentBorder: true }
    }
}
