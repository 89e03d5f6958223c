import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The next seven days of training beside the strength log: a tile per day (weekday, the kind's
// symbol, the sport, the start), what comes next, and the one button that puts the week's
// sessions into the calendar ("Add to calendar") and takes them out again ("Undo"). `plan` is the
// TrainingPlanCard (healthui/trainingsectionplan.h), which makes every text. Sport names come
// from the wearables: plain text.
HealthCard {
    id: root

    property var plan: null
    readonly property var tiles: plan ? plan.tiles : []
    readonly property string state_: plan ? plan.state : "add"

    objectName: "planCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Eyebrow {
                Layout.fillWidth: true
                text: "The next 7 days"
                symbol: "calendar"
                tint: Theme.ember
            }
            GraphiteButton {
                objectName: "planButton"
                visible: root.state_ !== "booked"
                text: root.state_ === "undo" ? "Undo" : "Add to calendar"
                symbol: root.state_ === "undo" ? "" : "calendar.badge.plus"
                controlSize: Graphite.Small
                enabled: root.plan !== null && !root.plan.working
                onClicked: root.state_ === "undo" ? root.plan.undo() : root.plan.add()
            }
            Row {
                visible: root.state_ === "booked"
                spacing: 4
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: PageKit.statusGreen
                }
                SizedText {
                    objectName: "plannedLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "In your calendar"
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: PageKit.statusGreen
                }
            }
        }

        RowLayout {
            objectName: "planDays"
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.tiles
                delegate: ColumnLayout {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property color tint: modelData.tint.length > 0 ? modelData.tint : HealthKit.secondaryText
                    objectName: "planDay_" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 6
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: tile.modelData.weekday
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: HealthKit.secondaryText
                    }
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 38
                        implicitHeight: 38
                        radius: 19
                        color: Theme.alpha(tile.tint, 0.13)
                        border.width: tile.modelData.booked ? 1.5 : 0
                        border.color: Theme.alpha(tile.tint, 0.6)
                        Symbol {
                            anchors.centerIn: parent
                            name: tile.modelData.symbol
                            size: 16
                            color: tile.tint
                        }
                    }
                    SizedText {
                        objectName: "sport"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.modelData.sport
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        size: 10.5
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    Text {
                        objectName: "time"
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: tile.modelData.time
                        font.pixelSize: 10
                        color: Graphite.textTertiary
                    }
                    HoverHandler { id: tileHover }
                    PlainToolTip {
                        visible: tileHover.hovered
                        delay: 400
                        text: tile.modelData.help + (tile.modelData.booked ? " \u00b7 in your calendar" : "")
                    }
                    Accessible.role: Accessible.StaticText
                    Accessible.name: tile.modelData.weekday + ", " + tile.modelData.sport + ", " + tile.modelData.time.trim()
                                     + ". " + tile.modelData.help
                }
            }
        }

        Text {
            objectName: "planNext"
            visible: text.length > 0
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: root.plan ? root.plan.next : ""
            font.pixelSize: 12
            color: HealthKit.secondaryText
        }
        Text {
            objectName: "planNote"
            visible: text.length > 0
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: root.plan ? root.plan.note : ""
            font.pixelSize: 12
            color: HealthKit.secondaryText
        }
        SizedText {
            objectName: "planProblem"
            visible: text.length > 0
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.plan ? root.plan.problem : ""
            size: 11.5
            color: Theme.orange
        }
    }
}
