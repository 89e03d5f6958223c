import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// The last days' deep focus as a skyline: one building per day ({letter, label, tip, today,
// floors, lit}), 1 to 12 floors of three windows against the busiest day (an hour at least),
// lit from the bottom left, two windows for each hour with more than half an hour at work.
// Today's building is brighter and carries a mast. Above each the day's focus, below its letter.
Item {
    id: root

    property var days: []

    implicitHeight: row.implicitHeight + 2

    // The ground line, near the buildings' feet, above the letters.
    Rectangle {
        width: parent.width
        height: 1
        y: root.height - 2 - 20
        color: PageKit.white(0.12)
    }

    Row {
        id: row
        width: parent.width
        spacing: 14
        Repeater {
            objectName: "skylineDays"
            model: root.days
            Item {
                id: column
                required property var modelData
                readonly property bool today: modelData.today === true
                width: root.days.length > 0 ? (row.width - (root.days.length - 1) * row.spacing) / root.days.length : 0
                height: stack.implicitHeight
                anchors.bottom: parent.bottom
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.tip
                HoverHandler { id: hover }
                PlainToolTip {
                    visible: hover.hovered
                    text: modelData.tip
                }
                Column {
                    id: stack
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    spacing: 6
                    SizedText {
                        objectName: "skylineTime"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: column.modelData.label
                        color: column.today ? Theme.paleText : PageKit.white(0.4)
                        size: 11.5
                        weight: Font.Medium
                        wrapMode: Text.NoWrap
                    }
                    // The building.
                    Item {
                        objectName: "building"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: floors.implicitWidth + 12
                        height: floors.implicitHeight + 12 + (column.today ? 13 : 0)
                        readonly property int floorCount: column.modelData.floors
                        Rectangle {
                            id: body
                            y: column.today ? 13 : 0
                            width: parent.width
                            height: parent.height - y
                            radius: 5
                            gradient: Gradient {
                                GradientStop { position: 0; color: column.today ? Theme.nightLit : Theme.nightBlue }
                                GradientStop { position: 1; color: Theme.night }
                            }
                            border.width: 1
                            border.color: PageKit.white(column.today ? 0.25 : 0.1)
                        }
                        // Square bottom corners.
                        Rectangle {
                            x: 0; y: parent.height - 6
                            width: parent.width; height: 6
                            color: Theme.night
                            Rectangle { width: 1; height: parent.height; color: PageKit.white(column.today ? 0.25 : 0.1) }
                            Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: PageKit.white(column.today ? 0.25 : 0.1) }
                            Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: PageKit.white(column.today ? 0.25 : 0.1) }
                        }
                        Rectangle {
                            visible: column.today
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 5
                            width: 2; height: 10
                            color: PageKit.white(0.35)
                        }
                        Column {
                            id: floors
                            x: 6
                            y: body.y + 6
                            spacing: 3
                            Repeater {
                                model: column.modelData.floors
                                Row {
                                    id: floor
                                    required property int index // 0 is the top floor
                                    spacing: 3
                                    Repeater {
                                        model: 3
                                        Rectangle {
                                            required property int index
                                            readonly property bool lit: (column.modelData.floors - 1 - floor.index) * 3 + index < column.modelData.lit
                                            objectName: lit ? "litWindow" : "darkWindow"
                                            width: 7; height: 6; radius: 1.5
                                            color: lit ? Theme.alpha(Theme.amberPale, 0.9) : PageKit.white(0.08)
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: column.modelData.letter
                        textFormat: Text.PlainText
                        color: column.today ? Theme.onAccent : PageKit.white(0.4)
                        font.pixelSize: 12
                        font.weight: column.today ? Font.DemiBold : Font.Normal
                    }
                }
            }
        }
    }
}
