import QtQuick
import Mivel.Ui

// The desktop's icon for a file, `size` points square. A moved or trashed file shows the icon
// of the type its name says.
Item {
    id: root

    property url url
    property real size: 16

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    FileIconImage {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        url: root.url
    }
}
