import QtQuick
import Mivel.Ui

// The hover highlight of a list row: a faint rounded band reaching 12 points past the row on
// either side while the pointer is over it.
Item {
    id: root

    default property alias content: holder.data
    readonly property bool on: hover.hovered

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: -12
        anchors.rightMargin: -12
        radius: 10
        color: Theme.glassLightAt(root.on ? 0.04 : 0)
        Behavior on color { enabled: !root.Design.still; ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    HoverHandler { id: hover }
}
