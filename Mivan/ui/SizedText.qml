import QtQuick

// One line of plain text `size` pixels high where that falls between whole pixels. Fonts come
// in whole pixels, so the next size up is drawn and scaled down to `size`; the item's own
// width and height are those of what is drawn.
Item {
    id: sized
    property real size: 12.5
    property alias text: label.text
    property alias color: label.color
    property alias weight: label.font.weight
    property alias elide: label.elide
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias label: label
    readonly property real drawnScale: size / Math.ceil(size)
    implicitWidth: label.implicitWidth * drawnScale
    implicitHeight: label.implicitHeight * drawnScale
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Text {
        id: label
        width: sized.width / sized.drawnScale
        textFormat: Text.PlainText
        font.pixelSize: Math.ceil(sized.size)
        maximumLineCount: 1
        scale: sized.drawnScale
        transformOrigin: Item.TopLeft
    }
}
