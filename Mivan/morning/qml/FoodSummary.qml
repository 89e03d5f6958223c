import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// The food section: the day's calories, protein and meals as three tiles against the goals
// (calories left out when the profile hides them), then, on a day still short of protein, how
// much is left to eat.
ColumnLayout {
    id: root

    property var value: ({})
    readonly property color ink: Theme.primary

    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.value.tiles || []
            delegate: Rectangle {
                required property var modelData
                readonly property color tileTint: Graphite.fromHex(modelData.tint)
                objectName: "foodTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: tileColumn.implicitHeight + 20
                radius: 12
                color: Theme.alpha(tileTint, 0.08)
                ColumnLayout {
                    id: tileColumn
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 3
                    RowLayout {
                        spacing: 4
                        Symbol { name: modelData.symbol; size: 11; color: tileTint }
                        Text {
                            text: modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: tileTint
                        }
                    }
                    Text {
                        objectName: "foodValue"
                        text: modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.bold: true
                        color: root.ink
                    }
                    CutText {
                        objectName: "foodNote"
                        Layout.fillWidth: true
                        text: modelData.note
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.alpha(root.ink, 0.58)
                    }
                }
            }
        }
    }
    Text {
        objectName: "foodNudge"
        visible: text.length > 0
        Layout.fillWidth: true
        text: root.value.nudge || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.alpha(root.ink, 0.78)
    }
}
