import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Brief

// The to-do section: the one undo bar of the window over a row per to-do (its tick marks it done
// in the task list; a failure keeps the row and says why; a click on it folds out its due date,
// list and notes with "Complete" and "Open in Tasks") and a row per promise.
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary

    spacing: 4

    UndoBar {
        Layout.alignment: Qt.AlignHCenter
        model: root.card ? root.card.undoBar : null
    }
    Text {
        objectName: "todoProblem"
        visible: text.length > 0
        Layout.fillWidth: true
        text: root.card ? root.card.todoProblem : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.red
    }
    Repeater {
        model: root.card ? root.card.reminders : []
        // One to-do: its tick, its title and due label; a click folds out its due date, list
        // and notes with "Complete". A ticked one leaves the list (its undo is in the bar).
        delegate: Item {
            id: row
            required property var modelData
            property bool open: false
            readonly property bool hover: rowHover.hovered
            objectName: "todoRow"
            Layout.fillWidth: true
            implicitHeight: column.implicitHeight + 12

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Theme.alpha(root.ink, 0.06)
                opacity: row.hover && !row.open ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            }
            HoverHandler { id: rowHover }

            ColumnLayout {
                id: column
                x: 6
                y: 6
                width: row.width - 12
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    AbstractButton {
                        objectName: "tickButton"
                        visible: root.card && root.card.canTick
                        implicitWidth: 20
                        implicitHeight: 20
                        Accessible.name: "Mark as done"
                        onClicked: root.card.tick(row.modelData.id)
                        contentItem: Symbol { name: "circle"; size: 18; color: Theme.alpha(root.ink, 0.78) }
                        background: Item {}
                    }
                    AbstractButton {
                        objectName: "foldButton"
                        Layout.fillWidth: true
                        implicitHeight: foldRow.implicitHeight
                        Accessible.name: row.modelData.title
                        onClicked: row.open = !row.open
                        background: Item {}
                        contentItem: RowLayout {
                            id: foldRow
                            spacing: 10
                            Text {
                                objectName: "todoTitle"
                                Layout.fillWidth: true
                                text: row.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: row.open ? 3 : 1
                                elide: Text.ElideRight
                                CutTip {}
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: root.ink
                            }
                            Text {
                                objectName: "todoDue"
                                visible: text.length > 0
                                text: row.modelData.due
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: row.modelData.overdue ? Theme.orange : Theme.alpha(root.ink, 0.78)
                            }
                            Symbol {
                                name: "chevron.down"
                                size: 10
                                color: Theme.alpha(root.ink, 0.58)
                                rotation: row.open ? 180 : 0
                                Behavior on rotation { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
                            }
                        }
                    }
                }
                // The details, folded out.
                Rectangle {
                    objectName: "todoDetails"
                    visible: row.open
                    Layout.fillWidth: true
                    implicitHeight: details.implicitHeight + 24
                    radius: 14
                    color: Theme.alpha(root.ink, 0.06)
                    opacity: row.open ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                    ColumnLayout {
                        id: details
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 7
                        Repeater {
                            model: [
                                { "name": "Due", "value": row.modelData.dueLine },
                                { "name": "List", "value": row.modelData.list },
                                { "name": "Notes", "value": row.modelData.notes }
                            ]
                            delegate: RowLayout {
                                required property var modelData
                                objectName: "todoDetail"
                                visible: modelData.value.length > 0
                                Layout.fillWidth: true
                                spacing: 12
                                SizedText {
                                    text: modelData.name
                                    Layout.preferredWidth: 44
                                    Layout.alignment: Qt.AlignBaseline
                                    size: 12.5
                                    font.weight: Font.Medium
                                    color: Theme.alpha(root.ink, 0.58)
                                }
                                SizedText {
                                    objectName: "todoDetailValue"
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignBaseline
                                    text: modelData.value
                                    wrapMode: Text.Wrap
                                    size: 12.5
                                    font.weight: Font.Medium
                                    color: Theme.alpha(root.ink, 0.78)
                                }
                            }
                        }
                        RowLayout {
                            spacing: 8
                            GraphiteButton {
                                objectName: "completeButton"
                                controlSize: Graphite.Small
                                cornerRadius: 9
                                visible: root.card && root.card.canTick
                                text: "Complete"
                                onClicked: root.card.tick(row.modelData.id)
                            }
                            GraphiteButton {
                                objectName: "openTasksButton"
                                controlSize: Graphite.Small
                                cornerRadius: 9
                                visible: root.card && root.card.canOpenTasks
                                text: "Open in Tasks"
                                onClicked: root.card.openTasks()
                            }
                        }
                    }
                }
            }
        }
    }
    Repeater {
        model: root.card ? root.card.promises : []
        delegate: BriefPromiseRow {
            required property var modelData
            Layout.fillWidth: true
            row: modelData
        }
    }
}
