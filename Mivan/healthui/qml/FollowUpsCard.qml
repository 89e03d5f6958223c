import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health

// The follow-ups card: the next four appointments found in mail ("Add to calendar"), the three
// check-ups (a menu: "I went today", "Stop following" or "Follow this") and the tracked packs
// ("New pack"). `model` is the FollowUpsCardModel; every text from mail is plain text.
ColumnLayout {
    id: root

    property var model: null
    readonly property color accent: Theme.teal

    objectName: "followUpsCard"
    spacing: 14

    SectionTitle {
        Layout.fillWidth: true
        title: "Follow-ups"
        detail: "Appointments, check-ups and refills \u2014 on this computer only"
        symbol: "calendar.badge.checkmark"
        tint: root.accent
    }

    Notice {
        objectName: "followUpsMessage"
        Layout.fillWidth: true
        visible: root.model !== null && root.model.message.length > 0
        dark: true
        text: root.model ? root.model.message : ""
        failed: root.model !== null && root.model.failed
        symbol: "info.circle.fill"
    }

    component FollowUpRow: HealthCard {
        id: row
        property string symbol
        property string title
        property string subtitle
        default property alias trailing: trailingHolder.data

        Layout.fillWidth: true
        // One width for every tile, whatever its words: the grid shares the room equally.
        Layout.preferredWidth: 260
        Layout.alignment: Qt.AlignTop
        radius: 16
        padding: 12

        RowLayout {
            width: row.contentWidth
            spacing: 10
            Rectangle {
                implicitWidth: 32
                implicitHeight: 32
                radius: 9
                color: Theme.alpha(root.accent, 0.14)
                Symbol {
                    anchors.centerIn: parent
                    name: row.symbol
                    size: 14
                    font.weight: Font.DemiBold
                    color: root.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                SizedText {
                    objectName: "rowTitle"
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    size: 13.5
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                SizedText {
                    objectName: "rowSubtitle"
                    Layout.fillWidth: true
                    text: row.subtitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    size: 11.5
                    color: HealthKit.secondaryText
                }
            }
            Item {
                id: trailingHolder
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
    }

    GridLayout {
        objectName: "followUpsGrid"
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((width + 12) / (260 + 12)))
        rowSpacing: 12
        columnSpacing: 12

        Repeater {
            model: root.model ? root.model.appointments : []
            delegate: FollowUpRow {
                required property var modelData
                objectName: "appointmentRow"
                symbol: modelData.symbol
                title: modelData.title
                subtitle: modelData.subtitle
                GraphiteButton {
                    objectName: "addToCalendar"
                    text: "Add to calendar"
                    controlSize: Graphite.Small
                    enabled: !root.model.working
                    onClicked: root.model.addToCalendar(modelData.id)
                }
            }
        }

        Repeater {
            model: root.model ? root.model.checkups : []
            delegate: FollowUpRow {
                required property var modelData
                objectName: "checkupRow"
                symbol: modelData.symbol
                title: modelData.title
                subtitle: modelData.subtitle
                IconButton {
                    id: more
                    objectName: "checkupMenu"
                    symbol: "ellipsis.circle"
                    help: "More"
                    onClicked: checkupMenu.open()
                    Menu {
                        id: checkupMenu
                        y: more.height
                        MenuItem { text: "I went today"; onTriggered: root.model.markVisit(modelData.kind) }
                        MenuItem {
                            text: modelData.on ? "Stop following" : "Follow this"
                            onTriggered: root.model.setFollowing(modelData.kind, !modelData.on)
                        }
                    }
                }
            }
        }

        Repeater {
            model: root.model ? root.model.packs : []
            delegate: FollowUpRow {
                required property var modelData
                objectName: "packRow"
                symbol: modelData.symbol
                title: modelData.title
                subtitle: modelData.subtitle
                GraphiteButton {
                    objectName: "newPack"
                    text: "New pack"
                    controlSize: Graphite.Small
                    enabled: !root.model.working
                    onClicked: root.model.newPack(modelData.id)
                }
            }
        }
    }
}
