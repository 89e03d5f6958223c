import QtQuick
import Mivel.Ui

// Content on the glass surface: the pane of corner `radius` behind the content, sized to it.
Item {
    id: root

    property real radius: 16
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    GlassPane {
        anchors.fill: parent
        radius: root.radius
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
