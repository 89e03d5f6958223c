import QtQuick
import Mivel.Ui

// One system symbol ("checkmark.circle.fill"), drawn as a glyph of the kit's icon font so that
// it takes its colour and size like text. `size` is the point size the symbol stands in for.
Text {
    id: root

    property string name
    property real size: 13

    text: Symbols.glyph(name)
    font.family: Symbols.family
    // The icon font's glyphs are drawn inside a square em; a little larger matches the optical
    // size of a symbol set beside text of the same size.
    font.pixelSize: Math.max(1, Math.round(size * 1.15))
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    Accessible.ignored: true
}
