import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// A card's title: the text itself, 17-point medium, white at 82 %, one line; cut, it shows its
// whole text in a tooltip.
Text {
    font.pixelSize: 17
    font.weight: Font.Medium
    color: LifeLook.whiteAt(0.82)
    elide: Text.ElideRight
    maximumLineCount: 1
    textFormat: Text.PlainText

    CutTip {}
}
