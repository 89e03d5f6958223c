import QtQuick
import Mivel.Ui

// An installed application's icon by desktop-file id, `size` points square; a dashed square
// symbol when no such application is installed.
Item {
    id: root

    property string desktopId
    property real size: 16

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    AppIconImage {
        id: image
        anchors.centerIn: parent
        width: root.size
        height: root.size
        desktopId: root.desktopId
        visible: found
    }

    Symbol {
        anchors.centerIn: parent
        visible: !image.found
        name: "app.dashed"
        size: root.size * 0.7
        color: Theme.secondary
    }
}
