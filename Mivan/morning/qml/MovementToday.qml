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
                Text {
                    objectName: "moveRowTitle"
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    CutTip {}
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: root.ink
                }
                Text {
                    objectName: "moveRowLine"
                    text: modelData.line
                    textFormat: Text.PlainText
                    font.pixelSize: 12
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
            delegate: Rectangle {
                required property var modelData
                readonly property color tint: Graphite.fromHex(modelData.tint)
                objectName: "moveTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: tile.implicitHeight + 20
                radius: 12
                color: Theme.alpha(tint, 0.08)
                ColumnLayout {
                    id: tile
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 3
                    RowLayout {
                        spacing: 4
                        Symbol { name: modelData.symbol; size: 11; color: tint }
                        Text {
                            text: modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: tint
                        }
                    }
                    Text {
                        objectName: "moveTileValue"
                        text: modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.bold: true
                        color: root.ink
                    }
                }
            }
        }
    }
}
