import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// "Movement today": the day's sessions, each done (its end has passed) or coming up with its
// start, and the strain and steps tiles. Reads the card's `movementToday`.
ColumnLayout {
    id: root

    property var value: ({})
    readonly property color ink: Theme.primary

    spacing: 10

    Repeater {
        model: root.value.moves || []
        delegate: RowLayout {
            required property var modelData
            objectName: "moveRow"
            Layout.fillWidth: true
            spacing: 10
            Symbol {
                name: modelData.done ? "checkmark.circle.fill" : "clock.fill"
                size: 16
                color: modelData.done ? Theme.green : Graphite.accent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                SizedText {
                    objectName: "moveRowTitle"
                    Layout.fillWidth: true
                    text: modelData.title
                    elide: Text.ElideRight
                    size: 13.5
                    weight: Font.DemiBold
                    color: root.ink
                }
                SizedText {
                    objectName: "moveRowLine"
                    text: modelData.line
                    size: 11.5
                    color: Theme.alpha(root.ink, 0.78)
                }
            }
        }
    }
    RowLayout {
        visible: (root.value.tiles || []).length > 0
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.value.tiles || []
            delegate: MorningTile {
                required property var modelData
                objectName: "moveTile"
                title: modelData.title
                value: modelData.value
                symbol: modelData.symbol
                tint: Graphite.fromHex(modelData.tint)
                note: modelData.note || ""
                valueName: "moveTileValue"
            }
        }
    }
}
