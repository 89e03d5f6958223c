import QtQuick
import Mivel.Ui

// The padded glass card most bento cards sit in: the content fills the card inside 26 points
// left and right and 24 top and bottom, on glass of radius 24.
Item {
    id: root

    default property alias content: holder.data
    readonly property real contentWidth: holder.width
    readonly property real contentHeight: holder.height

    GlassPane {
        anchors.fill: parent
        radius: 24
    }

    Item {
        id: holder
        x: 26
        y: 24
        width: Math.max(0, root.width - 52)
        height: Math.max(0, root.height - 48)
    }
}
