import QtQuick

// A visa drawn in the pass's glass look, 24 by 34: a pale page with a soft red band, the
// written lines and a round stamp set askew. Rectangles only, so the software renderer draws it
// as it is.
Item {
    id: root

    implicitWidth: 24
    implicitHeight: 34
    Accessible.ignored: true

    Rectangle {
        objectName: "visaPage"
        anchors.fill: parent
        radius: 3
        gradient: Gradient {
            GradientStop { position: 0; color: "#FFF7ED" }
            GradientStop { position: 1; color: "#FED7AA" }
        }
        border.width: 1
        border.color: Qt.rgba(0.984, 0.573, 0.235, 0.7) // #FB923C
    }
    Rectangle { x: 3; y: 3; width: root.width - 6; height: 5; radius: 1.5; color: "#FCA5A5" }
    Repeater {
        model: [16, 12, 14]
        Rectangle {
            required property int index
            required property int modelData
            x: 4
            y: 11.5 + index * 3.5
            width: modelData
            height: 1.4
            radius: 0.7
            color: Qt.rgba(0.604, 0.204, 0.071, 0.45) // #9A3412
        }
    }
    // The stamp.
    Rectangle {
        x: root.width - 4 - width
        y: root.height - 4 - height
        width: 10
        height: 10
        radius: 5
        rotation: -15
        color: "transparent"
        border.width: 1.4
        border.color: Qt.rgba(0.863, 0.149, 0.149, 0.8) // #DC2626
        Rectangle { anchors.centerIn: parent; width: 5; height: 1.4; color: Qt.rgba(0.863, 0.149, 0.149, 0.8) }
    }
}
