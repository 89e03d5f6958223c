import QtQuick
import Mivel.Ui

// A button in a page header: `symbol` and `text`; the header drops the text (`iconOnly`) when
// its actions don't fit with their labels. The text stays the button's accessible name.
GraphiteButton {
    id: control

    property bool iconOnly: false
    // The width with its label, whatever it shows now.
    readonly property real fullWidth: labelMetrics.advanceWidth + (symbol.length > 0 ? look.fontSize + 5 : 0)
                                      + leftPadding + rightPadding
    readonly property string label: text

    Accessible.name: label

    TextMetrics {
        id: labelMetrics
        text: control.label
        font.pixelSize: Math.round(control.look.fontSize)
        font.weight: control.look.semibold ? Font.DemiBold : Font.Medium
    }

    contentItem: Row {
        spacing: 5
        Symbol {
            visible: control.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbol
            size: control.look.fontSize
            color: control.look.foreground
        }
        Text {
            visible: !(control.iconOnly && control.symbol.length > 0)
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            font.pixelSize: Math.round(control.look.fontSize)
            font.weight: control.look.semibold ? Font.DemiBold : Font.Medium
            color: control.look.foreground
        }
    }
}
