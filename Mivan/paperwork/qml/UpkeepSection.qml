import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health
import Mivel.Paperwork

// "Car & home": the car's papers and the jobs the user follows in one grid of small cards, what
// is due within two weeks in red, the "Follow…" menu of jobs not followed yet. `section` is the
// UpkeepSection.
ColumnLayout {
    id: root

    property var section: null
    readonly property color red: PaperworkLook.red

    objectName: "upkeepSection"
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SectionTitle {
            Layout.fillWidth: true
            title: "Car & home"
            detail: root.section ? root.section.subtitle : ""
            symbol: "car.fill"
            tint: root.red
        }
        GraphiteButton {
            id: followButton
            objectName: "followButton"
            visible: root.section !== null && root.section.offered.length > 0
            text: "Follow…"
            symbol: "plus"
            onClicked: followMenu.open()
            Menu {
                id: followMenu
                y: followButton.height
                Repeater {
                    model: root.section ? root.section.offered : []
                    delegate: PlainMenuItem {
                        required property var modelData
                        text: modelData.title
                        onTriggered: root.section.follow(modelData.id)
                    }
                }
            }
        }
    }

    UndoBar {
        objectName: "upkeepUndo"
        Layout.alignment: Qt.AlignHCenter
        model: root.section ? root.section.undo : null
    }

    Notice {
        objectName: "upkeepMessage"
        Layout.fillWidth: true
        visible: root.section !== null && root.section.message.length > 0
        dark: true
        text: root.section ? root.section.message : ""
        failed: root.section !== null && root.section.failed
        symbol: root.section && root.section.busy ? "hourglass" : "info.circle.fill"
    }

    TileGrid {
        id: upkeepGrid
        objectName: "upkeepGrid"
        Layout.fillWidth: true
        visible: root.section !== null && root.section.cards.length > 0
        minimumCell: 260
        spacing: 12
        Repeater {
            model: root.section ? root.section.cards : []
            delegate: DocumentCard {
                required property var modelData
                objectName: modelData.kind === "paper" ? "paperCard" : "jobCard"
                width: upkeepGrid.cell
                symbol: modelData.symbol
                title: modelData.title
                line: modelData.line
                urgent: modelData.urgent
                tint: root.red
                // A paper's bell; a job's reminder is in its menu.
                IconButton {
                    objectName: "paperBell"
                    visible: modelData.kind === "paper"
                    symbol: "bell.badge"
                    help: "Add to Reminders"
                    onClicked: root.section.remind(modelData.id)
                }
                IconButton {
                    objectName: "jobMenuButton"
                    visible: modelData.kind === "job"
                    symbol: "ellipsis.circle"
                    help: "More"
                    onClicked: jobMenu.open()
                    Menu {
                        id: jobMenu
                        MenuItem { text: "Done today"; onTriggered: root.section.markDone(modelData.id) }
                        MenuItem { text: "Add to Reminders"; onTriggered: root.section.remind(modelData.id) }
                        MenuItem { text: "Stop following"; onTriggered: root.section.stopFollowing(modelData.id) }
                    }
                }
            }
        }
    }

    HealthCard {
        id: emptyCard
        objectName: "upkeepEmpty"
        Layout.fillWidth: true
        visible: root.section !== null && root.section.cards.length === 0
        radius: 18
        padding: 16
        dark: true
        Text {
            width: emptyCard.contentWidth
            text: root.section ? root.section.emptyText : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: HealthKit.secondaryText
        }
    }
}
