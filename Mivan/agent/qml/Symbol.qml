import QtQuick
import Mivel.Agent

// A symbol of the cards, by its symbol name, drawn as a glyph of the kit's icon font so it takes
// any colour and size like the text beside it.
Text {
    textFormat: Text.PlainText
    property string name
    property real size: 13

    text: CardSymbols.glyph(name)
    font.family: CardSymbols.fontFamily
    font.pixelSize: Math.round(size)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
