import QtQuick

// Plain text `size` pixels high where that falls between whole pixels (13.5, 12.5, 11.5, 10.5).
// Fonts come in whole pixels, so the next whole size is laid out and drawn scaled down to
// `size`: its lines wrap and elide at the width it is given, and the item's own width, height
// and baseline are those of what is drawn. The pointer over a cut text shows it whole.
Item {
    id: sized
    property real size: 12.5
    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias weight: label.font.weight
    property alias elide: label.elide
    property alias wrapMode: label.wrapMode
    property alias maximumLineCount: label.maximumLineCount
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias truncated: label.truncated
    readonly property alias lineCount: label.lineCount
    readonly property alias label: label
    readonly property real drawnScale: size / Math.ceil(size)
    implicitWidth: label.implicitWidth * drawnScale
    implicitHeight: label.implicitHeight * drawnScale
    baselineOffset: label.baselineOffset * drawnScale
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Text {
        id: label
        width: sized.width / sized.drawnScale
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.pixelSize: Math.ceil(sized.size)
        scale: sized.drawnScale
        transformOrigin: Item.TopLeft
        Accessible.ignored: true
    }

    HoverHandler { id: cutHover }
    PlainToolTip {
        objectName: "wholeText"
        visible: cutHover.hovered && label.truncated
        delay: 600
        text: label.text
    }
}
