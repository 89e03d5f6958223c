import QtQuick
import Mivel.Ui

// A person's initial in the colour of their name (the page gives both: `initialMark`).
Rectangle {
    id: initial
    property string letter
    property string tint
    property string personName
    property real size: 24
    width: size; height: size
    radius: size / 2
    color: Graphite.withOpacity(Graphite.fromHex(tint), 0.18)
    border.width: 1
    border.color: Graphite.withOpacity(Graphite.fromHex(tint), 0.35)
    Accessible.role: Accessible.Graphic
    Accessible.name: personName
    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: initial.letter
        font.pixelSize: Math.max(1, Math.round(0.44 * initial.size))
        font.weight: Font.DemiBold
        color: Graphite.blend(Graphite.fromHex(initial.tint), Graphite.white, 0.4)
    }
}
