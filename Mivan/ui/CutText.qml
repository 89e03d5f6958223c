import QtQuick
import Mivel.Ui

// A line of plain text that ends in "…" where it runs out of room, and shows its whole text in
// a tooltip when the pointer rests on it while it is cut.
//     CutText { width: parent.width; text: bill.payee; font.pixelSize: 15 }
Text {
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    CutTip {}
}
