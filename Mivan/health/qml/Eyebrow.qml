import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health

// A small heading line: the text, and when given the trailing text at the far end. `symbol` and
// `tint` are taken but not drawn.
RowLayout {
    id: root

    property string text
    property string symbol
    property color tint: HealthKit.accent
    property string trailing

    spacing: 8

    Text {
        textFormat: Text.PlainText
        id: label
        objectName: "text"
        text: root.text
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: HealthKit.text
        maximumLineCount: 1
        elide: Text.ElideRight
        CutTip {}
        // As wide as the whole text where the room allows: an elided Text's own implicit width
        // can fall to what it last showed, which would keep it cut.
        Layout.fillWidth: true
        Layout.preferredWidth: whole.advanceWidth
        Layout.maximumWidth: Math.ceil(whole.advanceWidth)
    }
    TextMetrics {
        id: whole
        font: label.font
        text: root.text
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 6 }
    SizedText {
        objectName: "trailing"
        visible: root.trailing !== ""
        text: root.trailing
        size: 12.5
        color: HealthKit.secondaryText
        maximumLineCount: 1
        Layout.alignment: Qt.AlignBaseline
    }
}
