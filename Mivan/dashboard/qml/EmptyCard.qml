import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A card for a page or part with nothing to show: a glossy badge of `symbol` in `tint` (hex
// text), a title and a line. With `actionLabel` set it has a button that emits `action()`;
// without, nothing is drawn below the text.
PageCard {
    id: root

    property string symbol
    property string tint: PageKit.accentHex
    property string title
    property string text
    property string actionLabel
    signal action()

    readonly property bool hasAction: actionLabel.length > 0

    radius: 24
    padding: 22
    implicitWidth: row.implicitWidth + 44
    implicitHeight: row.implicitHeight + 44

    Row {
        id: row
        width: parent.width
        spacing: 20
        GlossyBadge {
            symbol: root.symbol
            tint: PageKit.colour(root.tint)
            size: 56
        }
        Column {
            id: words
            spacing: 8
            width: Math.max(0, row.width - 76)
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: PageKit.ink
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                width: parent.width
                text: root.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: PageKit.white(0.6)
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                visible: root.hasAction
                width: 1
                height: root.hasAction ? button.implicitHeight + 8 : 0
                GraphiteButton {
                    id: button
                    y: 8
                    prominent: true
                    text: root.actionLabel
                    onClicked: root.action()
                }
            }
        }
    }
}
