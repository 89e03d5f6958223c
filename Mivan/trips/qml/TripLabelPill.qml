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

    // On the map it glows: the accent at 60 %, 6 points out, on any renderer.
    FlatShadow {
        objectName: "labelGlow"
        visible: root.glow
        anchors.fill: parent
        z: -1
        cornerRadius: height / 2
        blur: 6
        color: TripLook.faded(TripLook.flight, 0.6)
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
