import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Money
import Mivel.Paperwork

// The bills part of the life page: the header line, the unsure bills put as questions, and the
// bill cards (open bills, then the recently paid ones while shown); an empty card while there
// is nothing. Every answer goes to the section's model, which saves and reloads.
Item {
    id: root

    property var section: null   // BillsSectionModel
    property bool dark: false
    property bool showPaid: false

    readonly property color tint: Graphite.amber
    readonly property color primary: PaperworkLook.primary(dark)
    readonly property color secondary: PaperworkLook.secondary(dark)
    readonly property color card: PaperworkLook.card(dark)
    readonly property color edge: PaperworkLook.edge(dark)
    readonly property var open: section ? section.open : []
    readonly property var paid: section ? section.paid : []
    readonly property var maybes: section ? section.maybes : []
    readonly property var shown: showPaid ? open.concat(paid) : open

    implicitWidth: 680
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14

        SectionTitle {
            objectName: "billsTitle"
            Layout.fillWidth: true
            title: "Bills"
            detail: root.section ? root.section.summary : ""
            symbol: "bolt.fill"
            tint: root.tint
            ink: root.primary
            detailInk: root.secondary
        }

        MessageLine {
            objectName: "billsMessage"
            text: root.section ? root.section.message : ""
            failed: root.section !== null && root.section.failed
            dark: root.dark
            Layout.fillWidth: true
        }

        // Subscriptions that look like bills, offered to move over once.
        Rectangle {
            objectName: "billsMoveOffer"
            visible: root.section !== null && root.section.movableTitle !== ""
            Layout.fillWidth: true
            implicitHeight: moveRow.implicitHeight + 28
            radius: 18
            color: root.card
            border.width: 1
            border.color: root.edge
            RowLayout {
                id: moveRow
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12
                Symbol { name: "arrow.left.arrow.right.circle.fill"; size: 22; color: root.tint }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    SizedText {
                        objectName: "billsMoveTitle"
                        text: root.section ? root.section.movableTitle : ""
                        size: 13.5
                        font.weight: Font.DemiBold
                        color: root.primary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    // Cut after two lines, it shows whole in its tooltip.
                    SizedText {
                        objectName: "billsMoveDetail"
                        text: root.section ? root.section.movableDetail : ""
                        size: 12
                        color: root.secondary
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                Item { Layout.minimumWidth: 8 }
                GraphiteButton { objectName: "billsMove"; text: "Move"; prominent: true; controlSize: Graphite.Small; onClicked: root.section.moveToBills() }
                GraphiteButton { objectName: "billsKeep"; text: "Keep"; controlSize: Graphite.Small; onClicked: root.section.keepAsSubscriptions() }
            }
        }

        Rectangle {
            objectName: "billMaybes"
            visible: root.maybes.length > 0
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
                    SizedText { objectName: "maybeQuestion"; anchors.verticalCenter: parent.verticalCenter; text: "Are these bills?"; size: 12.5; font.weight: Font.DemiBold; color: root.secondary }
                }
                Repeater {
                    model: root.maybes
                    delegate: RowLayout {
                        objectName: "billMaybe"
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12
                        BrandMark { name: modelData.payee; size: 34 }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            SizedText { objectName: "billMaybeTitle"; text: modelData.title; size: 13.5; font.weight: Font.DemiBold; color: root.primary; elide: Text.ElideRight; maximumLineCount: 1; Layout.fillWidth: true }
                            SizedText { objectName: "billMaybeDetail"; visible: modelData.detail !== ""; text: modelData.detail; size: 11.5; color: root.secondary; elide: Text.ElideRight; maximumLineCount: 1; Layout.fillWidth: true }
                        }
                        GraphiteButton { objectName: "billYes"; text: "Yes"; prominent: true; controlSize: Graphite.Small; onClicked: root.section.confirm(modelData.id) }
                        GraphiteButton { objectName: "billNo"; text: "No"; controlSize: Graphite.Small; onClicked: root.section.forget(modelData.id) }
                    }
                }
            }
        }

        Rectangle {
            objectName: "billsEmpty"
            visible: root.open.length === 0 && root.paid.length === 0 && root.maybes.length === 0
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
                    Symbol { anchors.centerIn: parent; name: "bolt.horizontal.circle.fill"; size: 30; color: root.tint }
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text { text: "No bills found yet"; font.pixelSize: 15; font.weight: Font.DemiBold; color: root.primary }
                    SizedText {
                        objectName: "billsIntro"
                        text: "Bills from your mail and their PDFs show up here: electricity, phone, cards, rent. You get a reminder before they're due, and they're ticked off when the payment shows in a statement."
                        size: 12.5
                        color: root.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }
        }

        Row {
            objectName: "nothingToPay"
            visible: root.open.length === 0 && (root.paid.length > 0 || root.maybes.length > 0)
            spacing: 6
            Symbol { name: "checkmark.circle.fill"; size: 13; color: root.secondary; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Nothing to pay right now."; font.pixelSize: 13; font.weight: Font.Medium; color: root.secondary }
        }

        GridLayout {
            objectName: "billsGrid"
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((root.width + 14) / (270 + 14)))
            columnSpacing: 14
            rowSpacing: 14
            Repeater {
                model: root.shown
                delegate: BillCard {
                    required property var modelData
                    objectName: "billCard"
                    view: modelData
                    section: root.section
                    dark: root.dark
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignTop
                }
            }
        }

        Button {
            id: showPaidButton
            objectName: "showPaid"
            visible: root.paid.length > 0
            flat: true
            Layout.fillWidth: true
            text: root.showPaid ? "Hide paid bills" : "Show " + root.paid.length + " paid"
            palette.buttonText: Theme.violet
            font.weight: Font.DemiBold
            contentItem: SizedText {
                objectName: "showPaidText"
                text: showPaidButton.text
                size: 12.5
                font.weight: Font.DemiBold
                color: Theme.violet
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: root.showPaid = !root.showPaid
        }
    }
}
