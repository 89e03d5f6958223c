import QtQuick
import Mivel.Ui

// A chart's read-out: a title (as a rule the day's `ChartKit.dayMonthLabel`), one line per row
// {color (none: no swatch), label, value} and an optional note, on a small dark card at least
// 148 points wide.
Rectangle {
    id: root

    property string title
    property var rows: []
    property string note

    readonly property real linesWidth: {
        let widest = titleText.implicitWidth
        for (let i = 0; i < lines.count; ++i) {
            const line = lines.itemAt(i)
            if (line)
                widest = Math.max(widest, line.naturalWidth)
        }
        return widest
    }

    implicitWidth: Math.max(148, Math.ceil(linesWidth) + 22)
    implicitHeight: content.implicitHeight + 18
    radius: 11
    color: ChartKit.bubbleFill
    border.width: 1
    border.color: ChartKit.bubbleEdge

    Column {
        id: content
        x: 11
        y: 9
        width: root.width - 22
        spacing: 5

        SizedText {
            objectName: "bubbleTitle"
            id: titleText
            visible: root.title.length > 0
            text: root.title
            size: 11.5
            font.weight: Font.DemiBold
            color: ChartKit.bubbleTitle
        }

        Repeater {
            id: lines
            model: root.rows
            Item {
                id: line
                required property var modelData
                readonly property bool swatched: modelData.color !== undefined && modelData.color !== null
                readonly property real naturalWidth: (swatched ? 14 : 0) + label.implicitWidth + 12 + value.implicitWidth
                width: content.width
                height: Math.max(label.implicitHeight, value.implicitHeight)
                Rectangle {
                    objectName: "swatch"
                    visible: line.swatched
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: line.swatched ? line.modelData.color : "transparent"
                }
                Text {
                    id: label
                    objectName: "label"
                    x: line.swatched ? 14 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: ChartKit.bubbleLabel
                }
                SizedText {
                    id: value
                    objectName: "value"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData.value
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: ChartKit.bubbleValue
                }
            }
        }

        Text {
            visible: root.note.length > 0
            width: content.width
            text: root.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: ChartKit.bubbleTitle
        }
    }

    Accessible.role: Accessible.ToolTip
    Accessible.name: title
}
