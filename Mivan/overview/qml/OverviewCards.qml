import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard

// The overview on the today page (`overview`: an OverviewModel): the day's summary line, then
// one card per section (health, work, life, trips) with its primary tile's figure and unit, its
// detail, a progress bar, a small bar chart, up to three lines and the section's chips. A card
// opens its section. A loading card shows a dash; an empty one the hint of how to get data.
// Titles and lines come from calendars, mail and files: plain text.
ColumnLayout {
    id: root

    property var overview: null

    objectName: "overviewCards"
    visible: overview !== null
    spacing: 12

    Text {
        objectName: "overviewLine"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: root.overview ? root.overview.summaryLine : ""
        font.pixelSize: 16
        color: Graphite.textSecondary
        elide: Text.ElideRight
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        Repeater {
            model: root.overview ? root.overview.cards : []
            delegate: PageCard {
                id: card
                required property var modelData
                readonly property color tint: modelData.tint
                readonly property bool ready: modelData.state === "ready"

                objectName: "overviewCard_" + modelData.section
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                implicitHeight: 210
                radius: 20
                padding: 18
                Accessible.role: Accessible.Button
                Accessible.name: modelData.heading + ": " + modelData.value + " " + modelData.unit

                ColumnLayout {
                    width: parent.width
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Symbol {
                            name: card.modelData.symbol
                            size: 13
                            color: card.tint
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: card.modelData.heading + " · " + card.modelData.title
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Graphite.textTertiary
                            elide: Text.ElideRight
                        }
                    }
                    Row {
                        spacing: 6
                        Text {
                            objectName: "overviewValue"
                            textFormat: Text.PlainText
                            text: card.ready ? card.modelData.value : (card.modelData.state === "loading" ? "—" : "")
                            visible: text.length > 0
                            font.pixelSize: 28
                            font.weight: Font.DemiBold
                            color: Graphite.text
                        }
                        Text {
                            anchors.baseline: parent.children[0].baseline
                            textFormat: Text.PlainText
                            text: card.modelData.unit
                            visible: text.length > 0
                            font.pixelSize: 13
                            color: Graphite.textTertiary
                        }
                    }
                    Text {
                        objectName: "overviewDetail"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.modelData.detail
                        visible: text.length > 0
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Graphite.textSecondary
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        visible: card.modelData.progress >= 0
                        height: 4
                        radius: 2
                        color: Graphite.hairline
                        Rectangle {
                            width: parent.width * Math.max(0, Math.min(1, card.modelData.progress))
                            height: parent.height
                            radius: 2
                            color: card.tint
                        }
                    }
                    Row {
                        id: bars
                        readonly property real highest: Math.max.apply(null, [0.0001].concat(card.modelData.bars))
                        visible: card.modelData.bars.length > 1
                        height: 22
                        spacing: 3
                        Repeater {
                            model: card.modelData.bars
                            delegate: Rectangle {
                                required property var modelData
                                anchors.bottom: parent.bottom
                                width: 6
                                height: Math.max(2, 22 * Math.max(0, modelData) / bars.highest)
                                radius: 2
                                color: card.tint
                                opacity: 0.75
                            }
                        }
                    }
                    Repeater {
                        model: card.modelData.lines
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 6
                            Text {
                                textFormat: Text.PlainText
                                text: modelData.lead
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: modelData.tint.length > 0 ? modelData.tint : Graphite.textTertiary
                            }
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: modelData.text
                                font.pixelSize: 11
                                color: Graphite.textSecondary
                                elide: Text.ElideRight
                            }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        visible: card.modelData.chips.length > 0
                        Repeater {
                            model: card.modelData.chips
                            delegate: Rectangle {
                                id: chip
                                required property var modelData
                                width: chipRow.implicitWidth + 14
                                height: 22
                                radius: 11
                                color: PageKit.white(0.06)
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Symbol {
                                        name: chip.modelData.symbol
                                        size: 10
                                        color: chip.modelData.tint
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: chip.modelData.text
                                        font.pixelSize: 11
                                        color: Graphite.textSecondary
                                    }
                                }
                                HoverHandler { id: chipHover }
                                PlainToolTip {
                                    visible: chipHover.hovered && chip.modelData.help.length > 0
                                    text: chip.modelData.help
                                }
                            }
                        }
                    }
                }
                // The whole card, its padding included, opens the section.
                MouseArea {
                    parent: card
                    anchors.fill: parent
                    z: -1
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.overview.open(card.modelData.section)
                }
                Keys.onReturnPressed: root.overview.open(card.modelData.section)
                activeFocusOnTab: true
            }
        }
    }
}
