import QtQuick
import Mivel.Ui
import Mivel.Trips

// A place's label on the flight map: bold white text on a pink capsule, glowing on the map.
Rectangle {
    id: root

    property alias text: label.text
    property bool glow: false

    radius: height / 2
    color: TripLook.flight
    width: label.implicitWidth + 16
    height: label.implicitHeight + 8

    Rectangle {
        visible: root.glow
        anchors.centerIn: parent
        width: parent.width + 8
        height: parent.height + 8
        radius: height / 2
        z: -1
        color: TripLook.faded(TripLook.flight, 0.3)
    }
    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.bold: true
        color: TripLook.white(1)
    }
}
