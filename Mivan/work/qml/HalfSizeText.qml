import QtQuick

// A plain text at a size between whole pixels (13.5, 12.5, 11.5). Fonts come in whole pixels
// here, so the next whole size is laid out and drawn scaled down to `size`: its lines wrap and
// elide at the width it is given, and it reports the size it is drawn at.
Item {
    id: half

    property real size: 12.5
    property alias text: words.text
    property alias color: words.color
    property alias font: words.font
    property alias elide: words.elide
    property alias wrapMode: words.wrapMode
    property alias maximumLineCount: words.maximumLineCount
    property alias horizontalAlignment: words.horizontalAlignment
    readonly property alias truncated: words.truncated
    readonly property real drawnScale: half.size / Math.ceil(half.size)

    implicitWidth: words.implicitWidth * drawnScale
    implicitHeight: words.implicitHeight * drawnScale
    baselineOffset: words.baselineOffset * drawnScale
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: words
        width: half.width / half.drawnScale
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.pixelSize: Math.ceil(half.size)
        scale: half.drawnScale
        transformOrigin: Item.TopLeft
        Accessible.ignored: true
    }
}
