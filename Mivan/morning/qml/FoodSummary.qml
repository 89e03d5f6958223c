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
            delegate: MorningTile {
                required property var modelData
                objectName: "foodTile"
                title: modelData.title
                value: modelData.value
                symbol: modelData.symbol
                tint: Graphite.fromHex(modelData.tint)
                note: modelData.note || ""
                valueName: "foodValue"
                noteName: "foodNote"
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
