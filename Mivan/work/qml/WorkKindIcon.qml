import QtQuick
import Mivel.Ui

// The small tile of an item kind: its symbol on its tint at 14 %. `symbol` and `tint` come with the
// item's row (the page's `kindGlyph`).
Rectangle {
    id: icon
    property string symbol
    property string tint
    property string kindName
    property real size: 24
    width: size; height: size
    radius: 0.3 * size
    color: Graphite.withOpacity(Graphite.fromHex(tint), 0.14)
    Accessible.role: Accessible.Graphic
    Accessible.name: kindName
    Symbol {
        anchors.centerIn: parent
        name: icon.symbol
        size: 0.42 * icon.size / 1.15
        font.weight: Font.DemiBold
        color: Graphite.blend(Graphite.fromHex(icon.tint), Graphite.white, 0.35)
    }
}
