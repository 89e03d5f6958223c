import QtQuick
import Mivel.Dashboard

// A work card's title: 17 across, medium, white at 82 %, on one line.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.NoWrap
    color: PageKit.white(0.82)
    font.pixelSize: 17
    font.weight: Font.Medium
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
