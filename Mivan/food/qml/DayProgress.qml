import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// The progress of a meal's day: its energy and protein against the goals as two labelled bars
// (`day`: the meal card model's [{label, text, fraction, over}]); red once over the goal.
RowLayout {
    id: root

    property var day: []

    objectName: "day"
    spacing: 14
    Repeater {
        model: root.day
        delegate: ColumnLayout {
            id: dayColumn
            required property var modelData
            required property int index
            readonly property color tint: modelData.over ? Theme.red : (index === 0 ? Theme.ember : Theme.violet)
            objectName: "dayColumn" + index
            spacing: 4
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: dayColumn.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.alpha(Theme.primary, 0.78)
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: dayColumn.modelData.text
                    Accessible.name: dayColumn.modelData.label + " " + text
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.alpha(Theme.primary, 0.78)
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 5
                radius: 2.5
                color: Theme.softFill
                Rectangle {
                    height: parent.height
                    radius: 2.5
                    width: Math.max(4, parent.width * dayColumn.modelData.fraction)
                    color: dayColumn.tint
                }
            }
        }
    }
}
