import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The entry requirement of a trip's destination as one pill; its tooltip says where the answer
// came from, and a click opens the official page it cites.
Item {
    id: root
    property string text: ""
    property string symbol: ""
    property color tint: Theme.secondary
    property string tooltip: ""
    signal activated()

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight

    TripPill { id: pill; text: root.text; symbol: root.symbol; tint: root.tint }
    MouseArea {
        id: area
        objectName: "visaPillArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
    PlainToolTip {
        visible: area.containsMouse && root.tooltip !== ""
        delay: 500
        text: root.tooltip
    }
}
