import QtQuick
import Mivel.Home

// The face and hit area of a step button: the symbol centred in a 44-point key.
Item {
    id: root

    property string symbol
    property string name
    signal clicked()

    implicitWidth: 44
    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: area.pressed ? HomeLook.track : HomeLook.key
        border.width: 1
        border.color: HomeLook.white(0.09)
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.symbol
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: HomeLook.keyText
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.name
    Accessible.onPressAction: root.clicked()
}
