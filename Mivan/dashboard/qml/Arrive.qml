import QtQuick
import Mivel.Ui

// One block's entrance: hidden and a little low until `shown`, then it fades and rises in,
// 0.07 s after the block before it (`index`). Under Design.still it stands in place at once.
Item {
    id: root

    property int index: 0
    property bool shown: false
    default property alias content: holder.data
    readonly property bool still: Design.still
    property real lift: shown ? 0 : 14

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: shown ? 1 : 0

    Behavior on opacity {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.index * 70 }
            NumberAnimation { duration: 380; easing.type: Easing.OutCubic }
        }
    }
    Behavior on lift {
        enabled: !root.still
        SequentialAnimation {
            PauseAnimation { duration: root.index * 70 }
            NumberAnimation { duration: 420; easing.type: Easing.OutCubic }
        }
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        y: root.lift
    }
}
