import QtQuick
import Mivel.Ui
import Mivel.Health

// The staggered entrance of a block: hidden and 14 points low until `shown`, then springing into
// place after min(index, 8) × 0.06 s; with reduced motion it only fades, and where the page is
// still (Design.still) it is in place at once. The block goes inside as the one child and takes
// the full width.
Item {
    id: root

    property int index: 0
    property bool shown: false
    readonly property bool on: shown || Design.still
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    readonly property var spring: Motion.spring(0.55, 1)

    Item {
        id: holder
        objectName: "holder"
        width: root.width
        height: root.height
        opacity: root.on ? 1 : 0
        transform: Translate {
            id: shift
            y: root.on || Appearance.reduceMotion ? 0 : 14
            Behavior on y {
                enabled: !Design.still
                SequentialAnimation {
                    PauseAnimation { duration: HealthKit.riseDelay(root.index) }
                    NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
                }
            }
        }
        Behavior on opacity {
            enabled: !Design.still
            SequentialAnimation {
                PauseAnimation { duration: HealthKit.riseDelay(root.index) }
                NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
            }
        }
    }
}
