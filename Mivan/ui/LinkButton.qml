import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Mivel.Ui

// A plain button drawn as its words: a symbol and a line in the accent colour, underlined under
// the pointer, at `size` (between whole pixels too). As wide as its words; given less, it wraps
// them. `tip` (plain text) shows under the pointer; `labelName` names its text for tests.
T.AbstractButton {
    id: button

    property string symbol
    property real size: 11.5
    property string tip
    property string labelName: "linkText"
    readonly property alias label: words

    hoverEnabled: true
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: tip

    contentItem: RowLayout {
        id: row
        spacing: 5
        Symbol {
            visible: button.symbol.length > 0
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Math.max(0, (metrics.height * words.drawnScale - height) / 2)
            name: button.symbol
            size: Math.floor(button.size)
            color: Graphite.accent
        }
        FontMetrics {
            id: metrics
            font: words.font
        }
        SizedText {
            id: words
            objectName: button.labelName
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: button.text
            size: button.size
            font.weight: Font.DemiBold
            font.underline: button.hovered
            color: Graphite.accent
            Accessible.ignored: true
        }
    }

    PlainToolTip {
        visible: button.hovered && button.tip.length > 0
        delay: 400
        text: button.tip
    }
}
