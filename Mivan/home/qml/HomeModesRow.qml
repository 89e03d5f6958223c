import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Home

// The pills at the top of the home page: Everything off, the modes, the home shortcuts, Put
// back. `row` is the HomeModesRow; the page hears its allOff, putBack, run and runShortcut and
// feeds it with show(). The page places it under its header, left-aligned.
Row {
    id: root

    property var row: null

    objectName: "homeModesRow"
    spacing: 8

    Repeater {
        model: root.row ? root.row.pills : []
        delegate: Button {
            id: pill
            required property var modelData
            required property int index
            objectName: "pill_" + modelData.kind
            height: 36
            leftPadding: 16; rightPadding: 16
            text: modelData.title
            hoverEnabled: true
            PlainToolTip {
                visible: pill.hovered && modelData.tooltip.length > 0
                text: modelData.tooltip
            }
            Accessible.name: modelData.title
            Accessible.checkable: true
            Accessible.checked: modelData.lit
            contentItem: Row {
                spacing: 6
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: pill.modelData.symbol; size: 13; color: Graphite.text }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.modelData.title
                    font.pixelSize: 13; font.weight: Font.Medium; color: Graphite.text
                }
            }
            background: Rectangle {
                radius: 10
                color: pill.modelData.lit ? Graphite.withOpacity(Graphite.accent, 0.4) : Graphite.withOpacity(HomeLook.pillFill, 0.72)
                border.width: 1
                border.color: Graphite.withOpacity(Graphite.text, pill.modelData.lit ? 0.28 : 0.1)
            }
            onClicked: root.row.press(index)
        }
    }
}
