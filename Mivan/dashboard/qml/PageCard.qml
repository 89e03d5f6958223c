import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// The shared card of the dark pages: a soft white film with a hairline, corner `radius`, the
// content inset by `padding` (left and right by `sidePadding`, the same unless given) and sized
// to it (or to the width it is given).
Item {
    id: root

    property real radius: 24
    property real padding: 18
    property real sidePadding: padding
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width + 2 * sidePadding
    implicitHeight: holder.childrenRect.height + 2 * padding

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: PageKit.white(0.05)
        border.width: 1
        border.color: PageKit.white(0.08)
    }

    Item {
        id: holder
        x: root.sidePadding
        y: root.padding
        width: Math.max(0, root.width - 2 * root.sidePadding)
        height: Math.max(0, root.height - 2 * root.padding)
    }
}
