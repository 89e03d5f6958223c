import QtQuick
import Mivel.Ui

// The key of the sleep stages (`stages`: "deep", "light", "rem", "awake"), two to a row in list
// order: a stage's square, its name and what it is; one to a row where `room` (the width the
// key may take; none: any) doesn't hold two.
Grid {
    id: root

    property var stages: ["deep", "light", "rem"]
    property real room: -1
    // the widest stage's key
    property real widest: 0

    columns: room > 0 && 2 * widest + columnSpacing > room ? 1 : 2
    columnSpacing: 18
    rowSpacing: 6

    Repeater {
        model: {
            const cells = []
            for (const row of ChartKit.sleepLegendRows(root.stages))
                for (const cell of row)
                    cells.push(cell)
            return cells
        }
        Row {
            required property var modelData
            spacing: 6
            onImplicitWidthChanged: root.widest = Math.max(root.widest, implicitWidth)
            Component.onCompleted: root.widest = Math.max(root.widest, implicitWidth)
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 9
                height: 9
                radius: 2
                color: parent.modelData.colour
            }
            SizedText {
                objectName: "stageTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData.title
                size: 11.5
                font.weight: Font.Medium
                color: ChartKit.bubbleLabel
            }
            SizedText {
                objectName: "stageDetail"
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData.detail
                maximumLineCount: 1
                size: 11.5
                color: ChartKit.legendLabel
            }
        }
    }
}
