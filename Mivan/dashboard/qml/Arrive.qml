import QtQuick
import Mivel.Ui

// One block's entrance: until `shown` it is transparent, 18 points low and scaled to 0.97 about
// its top edge; then it springs into place (response 0.6 s, damping 0.84), 0.07 s after the
// block before it (`index`). Under Design.still it stands in place from the first frame,
// whatever `shown` is. (No blur: the software renderer draws no shader effects.)
Item {
    id: root

    property int index: 0
    property bool shown: false
    default property alias content: holder.data
    readonly property bool still: Design.still
    readonly property bool arrived: shown || still
    readonly property var spring: Motion.spring(0.6, 0.84)
    property real lift: arrived ? 0 : 18
    property real grow: arrived ? 1 : 0.97

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: arrived ? 1 : 0

    Behavior on opacity {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.index * 70 }
            NumberAnimation { duration: root.spring.duration; easing.type: Easing.OutCubic }
        }
    }
    Behavior on lift {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.index * 70 }
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
        }
    }
    Behavior on grow {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.index * 70 }
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
        }
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        y: root.lift
        scale: root.grow
        transformOrigin: Item.Top
    }
}
