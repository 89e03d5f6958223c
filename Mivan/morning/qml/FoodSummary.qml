import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// The food section: how many meals the day has, then the day's energy and protein against the
// goals (energy left out when the profile hides calories), each with its bar.
ColumnLayout {
    id: root

    property var value: ({})
    readonly property color ink: Theme.primary

    spacing: 8

    Text {
        objectName: "foodMeals"
        text: root.value.meals || ""
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.alpha(root.ink, 0.78)
    }
    Repeater {
        model: root.value.rows || []
        delegate: ColumnLayout {
            required property var modelData
            readonly property color rowTint: Graphite.fromHex(modelData.tint)
            objectName: "foodRow"
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: rowTint
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "foodValue"
                    text: modelData.value
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: root.ink
                }
                Text {
                    text: modelData.goal
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.alpha(root.ink, 0.58)
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 3
                color: Theme.alpha(rowTint, 0.16)
                Rectangle {
                    width: parent.width * modelData.progress
                    height: parent.height
                    radius: 3
                    color: rowTint
                }
            }
        }
    }
}
