import QtQuick
import Mivel.Ui

// A meal's square thumbnail: its photo filling the square (cropped), else the symbol of its
// kind on a soft orange ground; a rounded clip of radius 0.24 × size and a faint inner edge.
Item {
    id: root

    property url source     // the photo's file; empty: the placeholder
    property string symbol  // the kind's symbol
    property real size: 58

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.size * 0.24
        color: Theme.alpha(Theme.ember, 0.14)
        clip: true

        Symbol {
            objectName: "placeholder"
            anchors.centerIn: parent
            visible: photo.status !== Image.Ready
            name: root.symbol
            size: root.size * 0.38
            font.weight: Font.DemiBold
            color: Theme.ember
        }
        Image {
            id: photo
            objectName: "photo"
            anchors.fill: parent
            source: root.source
            visible: status === Image.Ready
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            // Decoded once at the size drawn, not at the photo's 1200 pixels.
            sourceSize.width: Math.ceil(root.size * 2)
            sourceSize.height: Math.ceil(root.size * 2)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.alpha(Theme.onAccent, 0.12)
    }
}
