import QtQuick
import Mivel.Ui

// A chart's read-out: a title, rows of {color, label, value} and an optional note, on a dark
// rounded bubble.
Rectangle {
    id: root

    property string title
    property var rows: []
    property string note

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 16
    radius: 10
    color: Theme.alpha(Graphite.raised, 0.96)
    border.width: 1
    border.color: Graphite.edge

    Column {
        id: content
        x: 10
        y: 8
        spacing: 4

        Text {
            visible: root.title.length > 0
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Graphite.textSecondary
        }

        Repeater {
            model: root.rows
            Row {
                required property var modelData
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: modelData.color !== undefined && modelData.color !== null
                    width: 7
                    height: 7
                    radius: 3.5
                    color: modelData.color || "transparent"
                }
                Text {
                    text: modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Graphite.textMuted
                }
                Text {
                    objectName: "value"
                    text: modelData.value
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Graphite.text
                }
            }
        }

        Text {
            visible: root.note.length > 0
            text: root.note
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Graphite.textFaint
        }
    }

    Accessible.role: Accessible.ToolTip
    Accessible.name: title
}
