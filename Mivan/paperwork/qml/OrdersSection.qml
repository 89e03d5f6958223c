import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Money
import Mivel.Paperwork

// The orders part of the life page: the header line, the unsure orders put as questions, and a
// grid of order cards (on the way, open returns, a few recent deliveries); an empty card while
// there is nothing. Every answer goes to the section's model, which saves and reloads.
Item {
    id: root

    property var section: null   // OrdersSectionModel
    property bool dark: false

    readonly property color tint: PaperworkLook.orange
    readonly property color primary: PaperworkLook.primary(dark)
    readonly property color secondary: PaperworkLook.secondary(dark)
    readonly property color card: PaperworkLook.card(dark)
    readonly property color edge: PaperworkLook.edge(dark)

    implicitWidth: 680
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14

        SectionTitle {
            objectName: "ordersTitle"
            Layout.fillWidth: true
            title: "Orders"
            detail: root.section ? root.section.summary : ""
            symbol: "shippingbox.fill"
            tint: root.tint
            ink: root.primary
            detailInk: root.secondary
        }

        MessageLine {
            objectName: "message"
            text: root.section ? root.section.message : ""
            failed: root.section !== null && root.section.failed
            dark: root.dark
            Layout.fillWidth: true
        }

        LooseEndsCard {
            Layout.fillWidth: true
            model: root.section ? root.section.looseEnds : null
            dark: root.dark
        }

        Rectangle {
            objectName: "maybes"
            visible: root.section !== null && root.section.maybes.length > 0
            Layout.fillWidth: true
            implicitHeight: maybeColumn.implicitHeight + 28
            radius: 18
            color: root.card
            border.width: 1
            border.color: root.edge
            ColumnLayout {
                id: maybeColumn
                anchors.fill: parent
                anchors.margins: 14
                spacing: 10
                Row {
                    spacing: 6
                    Symbol { name: "questionmark.bubble"; size: 12.5; color: root.secondary }
                    SizedText { objectName: "maybeQuestion"; anchors.verticalCenter: parent.verticalCenter; text: "Are these your orders?"; size: 12.5; font.weight: Font.DemiBold; color: root.secondary }
                }
                Repeater {
                    model: root.section ? root.section.maybes : []
                    delegate: RowLayout {
                        objectName: "maybe"
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12
                        BrandMark { name: modelData.merchant; size: 34 }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            SizedText {
                                objectName: "maybeTitle"
                                text: modelData.title
                                size: 13.5
                                font.weight: Font.DemiBold
                                color: root.primary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Layout.fillWidth: true
                            }
                            SizedText {
                                objectName: "maybeDetail"
                                visible: modelData.detail !== ""
                                text: modelData.detail
                                size: 11.5
                                color: root.secondary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Layout.fillWidth: true
                            }
                        }
                        GraphiteButton {
                            objectName: "yes"
                            text: "Yes"
                            prominent: true
                            controlSize: Graphite.Small
                            onClicked: root.section.confirm(modelData.id)
                        }
                        GraphiteButton {
                            objectName: "no"
                            text: "No"
                            controlSize: Graphite.Small
                            onClicked: root.section.forget(modelData.id)
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "empty"
            visible: root.section === null || root.section.empty
            Layout.fillWidth: true
            implicitHeight: emptyRow.implicitHeight + 36
            radius: 20
            color: root.card
            border.width: 1
            border.color: root.edge
            RowLayout {
                id: emptyRow
                anchors.fill: parent
                anchors.margins: 18
                spacing: 16
                Rectangle {
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 16
                    color: Theme.alpha(root.tint, 0.14)
                    Symbol { anchors.centerIn: parent; name: "shippingbox.circle.fill"; size: 30; color: root.tint }
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text { text: "No orders yet"; font.pixelSize: 15; font.weight: Font.DemiBold; color: root.primary }
                    SizedText {
                        objectName: "noOrdersDetail"
                        text: "Orders from your confirmation and shipping emails show up here, with the return window for anything you might send back."
                        size: 12.5
                        color: root.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }
        }

        GridLayout {
            objectName: "grid"
            visible: root.section !== null && !root.section.empty
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((root.width + 14) / (280 + 14)))
            columnSpacing: 14
            rowSpacing: 14
            Repeater {
                model: root.section ? root.section.cards : null
                delegate: OrderCard {
                    required property var model
                    objectName: "orderCard"
                    view: model
                    section: root.section
                    dark: root.dark
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
    }
}
