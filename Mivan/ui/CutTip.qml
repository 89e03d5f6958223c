import QtQuick
import Mivel.Ui

// Declared inside a text that may be cut with "…" (a Text or a SizedText), it shows the whole
// text in a tooltip while the text is cut and the pointer rests on it. It is made only while
// the text is cut. A text drawn from markup names its plain words as `text`.
//     Text { elide: Text.ElideRight; text: bill.payee; CutTip {} }
Loader {
    id: tip

    readonly property Item cut: parent
    property string text: cut !== null ? cut.text : ""

    anchors.fill: parent
    active: cut !== null && cut.truncated === true && cut.tipWhenCut !== false
    sourceComponent: Item {
        HoverHandler { id: hover }
        PlainToolTip {
            objectName: "cutTextTip"
            visible: hover.hovered
            delay: 500
            text: tip.text
        }
    }
}
