import QtQuick

// Plain text `size` pixels high where that falls between whole pixels (13.5, 12.5, 11.5, 10.5).
// Fonts come in whole pixels, so the next whole size is laid out and drawn scaled down to
// `size`: its lines wrap and elide at the width it is given, and the item's own width, height
// and baseline are those of what is drawn. Cut with "…", it shows its whole text in a tooltip.
// Paddings are in drawn pixels, around the text as a Text's are, and the text is placed in
// the height left as verticalAlignment asks. A row that names its cut text in its own tooltip
// sets tipWhenCut to false, so the two don't show at once.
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
    property alias lineHeight: label.lineHeight
    property alias fontSizeMode: label.fontSizeMode
    property alias minimumPixelSize: label.minimumPixelSize
    property int verticalAlignment: Text.AlignTop
    property bool tipWhenCut: true
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    readonly property alias truncated: label.truncated
    readonly property alias lineCount: label.lineCount
    readonly property alias label: label
    readonly property real drawnScale: size / Math.ceil(size)
    implicitWidth: label.implicitWidth * drawnScale + leftPadding + rightPadding
    implicitHeight: label.implicitHeight * drawnScale + topPadding + bottomPadding
    baselineOffset: label.y + label.baselineOffset * drawnScale
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Text {
        id: label
        x: sized.leftPadding
        // Placed in the room the paddings leave, as verticalAlignment asks.
        readonly property real room: sized.height - sized.topPadding - sized.bottomPadding - height * scale
        y: sized.topPadding + (sized.verticalAlignment === Text.AlignVCenter ? room / 2
                               : sized.verticalAlignment === Text.AlignBottom ? room : 0)
        width: Math.max(0, sized.width - sized.leftPadding - sized.rightPadding) / sized.drawnScale
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.pixelSize: Math.ceil(sized.size)
        scale: sized.drawnScale
        transformOrigin: Item.TopLeft
        Accessible.ignored: true
    }
    CutTip {}
}
