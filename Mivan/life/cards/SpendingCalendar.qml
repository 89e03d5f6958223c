import QtQuick
import QtQuick.Controls
import Mivel.LifeCards
import Mivel.Ui

// The month as a calendar: every day so far coloured from violet to amber by its share of the
// month's most expensive day, today outlined, days to come nearly clear.
LifeCard {
    id: root

    required property LifeBento bento
    readonly property var view: bento.calendar
    readonly property real cellWidth: Math.max(10, (contentWidth - 36) / 7)
    readonly property int rows: Math.ceil(((view.lead || 0) + (view.tiles ? view.tiles.length : 0)) / 7)
    // Tiles are 40 points high unless the card is too short for the month's weeks.
    readonly property real tileHeight: Math.max(20, Math.min(40, (contentHeight - header.height - 12 - 14 - 6 - 6 * rows) / Math.max(rows, 1)))

    LifeCardHeader {
        id: header
        width: parent.width
        title: "Spending calendar"
        note: root.view.month || ""
    }

    Grid {
        objectName: "grid"
        y: header.height + 12
        width: parent.width
        columns: 7
        columnSpacing: 6
        rowSpacing: 6

        Repeater {
            model: root.view.weekdays || []
            SizedText {
                required property var modelData
                objectName: "calendarWeekday"
                width: root.cellWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                size: 11.5
                maximumLineCount: 1
                color: LifeLook.whiteAt(0.4)
            }
        }
        Repeater {
            objectName: "lead"
            model: root.view.lead || 0
            Item {
                width: root.cellWidth
                height: root.tileHeight
            }
        }
        Repeater {
            objectName: "tiles"
            model: root.view.tiles || []
            Rectangle {
                id: tile
                required property var modelData
                objectName: "tile" + modelData.day
                width: root.cellWidth
                height: root.tileHeight
                radius: 9
                color: modelData.fill
                border.width: modelData.today ? 1.5 : 0
                border.color: LifeLook.whiteAt(0.8)
                Text {
                    x: 5
                    y: 5
                    text: tile.modelData.day
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.family: "DejaVu Sans"
                    font.bold: tile.modelData.today
                    color: tile.modelData.future ? LifeLook.whiteAt(0.2) : LifeLook.whiteAt(0.75)
                }
                HoverHandler { id: tileHover }
                PlainToolTip {
                    visible: tileHover.hovered && tile.modelData.tooltip.length > 0
                    text: tile.modelData.tooltip
                }
            }
        }
    }
}
