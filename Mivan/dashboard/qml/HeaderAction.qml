import QtQuick
import Mivel.Ui

// A button in a page header: `symbol` and `text`; the header drops the text (`iconOnly`) when
// its actions don't fit with their labels. The text stays the button's accessible name.
GraphiteButton {
    id: control

    property bool iconOnly: false
    // The width with its label, whatever it shows now.
    readonly property real fullWidth: labelMetrics.advanceWidth * look.fontSize / Math.ceil(look.fontSize) + (symbol.length > 0 ? look.fontSize + 5 : 0)
                                      + leftPadding + rightPadding
    readonly property string label: text

    Accessible.name: label

    // Measured as drawn: laid out at the next whole size, scaled down to the style's size.
    TextMetrics {
        id: labelMetrics
        text: control.label
        font.pixelSize: Math.ceil(control.look.fontSize)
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
        // The style's size, 12.5 for a regular button, drawn between whole pixels.
        SizedText {
            objectName: "headerActionLabel"
            visible: !(control.iconOnly && control.symbol.length > 0)
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            size: control.look.fontSize
            maximumLineCount: 1
            weight: control.look.semibold ? Font.DemiBold : Font.Medium
            color: control.look.foreground
        }
    }
}
