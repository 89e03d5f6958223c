import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Life

// The wide card of the household's utility and rent bills: what the house costs a month, at most
// two bills that went up (each with "That's fine"), the latest bill of each kind (right-click:
// "Not a house bill"), and from three months with bills the chart of the last twelve. Each time
// its page comes on screen the summary is rebuilt in the background and swapped in.
Item {
    id: root

    property HouseBillsModel model: null
    property bool shown: false
    // The start of the chart month under the pointer; null for none.
    property var hovered: null
    readonly property bool onScreen: Design.pageOnScreen
    readonly property var view: model ? model.view : ({})
    readonly property bool filled: model !== null && model.hasSummary

    implicitWidth: 980
    implicitHeight: filled ? row.implicitHeight + 48 : empty.implicitHeight

    function refresh() { if (model && onScreen) model.reload() }
    onOnScreenChanged: refresh()
    Component.onCompleted: refresh()

    EmptyCard {
        id: empty
        objectName: "emptyCard"
        visible: !root.filled
        width: root.width
        symbol: "house.and.flag.fill"
        tint: LifePageLook.amberHex
        title: "House bills"
        text: "Electricity, gas, water, internet and rent bills from your mail and files show up here, month by month."
    }

    GlassCard {
        id: card
        visible: root.filled
        anchors.fill: parent
        radius: 24

        RowLayout {
            id: row
            x: 28; y: 24
            width: card.width - 56
            spacing: 28

            ColumnLayout {
                objectName: "summaryColumn"
                // Its own width: a column fills a row by default, and this one would take the
                // bills' room.
                Layout.fillWidth: false
                Layout.preferredWidth: 286
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                spacing: 0
                Text { textFormat: Text.PlainText; text: root.view.title || ""; font.pixelSize: 14; color: LifePageLook.soft }
                Text {
                    textFormat: Text.PlainText
                    objectName: "perMonth"
                    visible: root.view.wide === true
                    Layout.topMargin: 4
                    text: root.view.big || ""
                    font.pixelSize: 52
                    font.letterSpacing: -1.4
                    color: LifePageLook.text
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "perMonthNote"
                    visible: root.view.wide === true
                    Layout.topMargin: 2
                    text: root.view.sub || ""
                    font.pixelSize: 13
                    color: LifePageLook.soft
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "countLine"
                    visible: root.view.wide !== true
                    Layout.topMargin: 4
                    Layout.fillWidth: true
                    text: root.view.count || ""
                    font.pixelSize: 14
                    color: LifePageLook.muted
                    wrapMode: Text.Wrap
                }
                Item { Layout.fillHeight: true; Layout.minimumHeight: 14 }
                Repeater {
                    model: root.view.flags || []
                    delegate: Rectangle {
                        id: flag
                        objectName: "flag_" + modelData.kind
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        implicitHeight: flagColumn.implicitHeight + 24
                        radius: 12
                        color: Theme.alpha(LifePageLook.flagFill, 0.12)
                        border.width: 1
                        border.color: Theme.alpha(LifePageLook.flagEdge, 0.3)
                        ColumnLayout {
                            id: flagColumn
                            x: 12; y: 12
                            width: flag.width - 24
                            spacing: 8
                            SizedText {
                                objectName: "flagText"
                                Layout.fillWidth: true
                                text: flag.modelData.text
                                size: 13.5
                                lineHeight: 1.15
                                color: LifePageLook.text
                                wrapMode: Text.Wrap
                            }
                            GraphiteButton {
                                objectName: "fine"
                                text: "That's fine"
                                controlSize: Graphite.Small
                                ToolTip.visible: hovered
                                ToolTip.text: "Don't flag this bill again"
                                onClicked: root.model.markFine(flag.modelData.kind)
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "billsColumn"
                // Narrow, it takes the room the summary leaves, whatever its texts would want.
                Layout.preferredWidth: root.view.wide === true ? 290 : 0
                Layout.fillWidth: root.view.wide !== true
                Layout.alignment: Qt.AlignTop
                spacing: 0
                Repeater {
                    model: root.view.rows || []
                    delegate: Item {
                        id: billRow
                        objectName: "row_" + modelData.kind
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: rowLayout.implicitHeight + 16
                        Rectangle { width: parent.width; height: 1; color: Theme.glassLightAt(0.06) }
                        RowLayout {
                            id: rowLayout
                            y: 8
                            width: parent.width
                            spacing: 12
                            Rectangle {
                                objectName: "billDot"
                                implicitWidth: 8; implicitHeight: 8; radius: 4
                                color: billRow.modelData.rent ? LifePageLook.rentDot : billRow.modelData.tint
                                // Every dot but rent's glows in its tint.
                                FlatShadow {
                                    objectName: "dotGlow"
                                    visible: !billRow.modelData.rent
                                    z: -1
                                    anchors.fill: parent
                                    cornerRadius: 4
                                    blur: 3
                                    color: Theme.alpha(billRow.modelData.tint, 0.8)
                                }
                            }
                            // The rest of the row after the amount, however long the names: they
                            // are cut, the amount stands whole inside the card.
                            ColumnLayout {
                                spacing: 1
                                Layout.fillWidth: true
                                Layout.preferredWidth: 0
                                SizedText { objectName: "billKind"; text: billRow.modelData.title; size: 13.5; color: LifePageLook.text; elide: Text.ElideRight; Layout.fillWidth: true }
                                Text { textFormat: Text.PlainText; objectName: "detail"; text: billRow.modelData.detail; font.pixelSize: 12; color: LifePageLook.muted; elide: Text.ElideRight; Layout.fillWidth: true }
                            }
                            SizedText { objectName: "amount"; text: billRow.modelData.amount; size: 13.5; font.weight: Font.Medium; color: LifePageLook.text; Layout.leftMargin: 8; Layout.minimumWidth: implicitWidth }
                        }
                        HoverHandler { id: rowHover }
                        PlainToolTip {
                            visible: rowHover.hovered
                            text: billRow.modelData.tooltip
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: rowMenu.popup()
                        }
                        Menu {
                            id: rowMenu
                            MenuItem {
                                objectName: "notHouse"
                                text: "Not a house bill"
                                onTriggered: root.model.markNotHouse(billRow.modelData.kind)
                            }
                        }
                        Accessible.role: Accessible.ListItem
                        Accessible.name: billRow.modelData.title + ", " + billRow.modelData.amount
                    }
                }
            }

            HouseBillsChart {
                objectName: "chart"
                visible: root.view.wide === true
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                card: root
            }
        }
    }
}
