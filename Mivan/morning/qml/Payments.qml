import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Money

// "Coming up to pay": the subscriptions due this week, each with its brand tile, due day
// (orange for today, tomorrow and a day already past) and amount, and the week's total per
// currency under two or more payments. With nothing due, "Find my subscriptions" runs the
// finder (disabled while one runs), what it found and "Open the Life page".
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary
    readonly property var rows: card ? card.payments : []

    spacing: 6

    RowLayout {
        objectName: "paymentsEmpty"
        visible: root.rows.length === 0
        Layout.fillWidth: true
        Text {
            text: "Nothing due this week."
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.78)
        }
        Item { Layout.fillWidth: true }
        GraphiteButton {
            objectName: "findSubscriptions"
            controlSize: Graphite.Small
            cornerRadius: 8
            visible: root.card !== null && root.card.canFind
            enabled: root.card !== null && !root.card.finding
            text: root.card && root.card.finding ? "Looking…" : "Find my subscriptions"
            onClicked: root.card.findSubscriptions()
        }
    }
    // What the finder found, and the life page (in front of everything: the card closes).
    RowLayout {
        visible: root.card !== null && root.card.findResult.length > 0
        Layout.fillWidth: true
        spacing: 8
        Text {
            objectName: "findResult"
            Layout.fillWidth: true
            text: root.card ? root.card.findResult : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.alpha(root.ink, 0.78)
        }
        GraphiteButton {
            objectName: "openLifePage"
            controlSize: Graphite.Small
            cornerRadius: 8
            text: "Open the Life page"
            onClicked: root.card.openMoney()
        }
    }

    Repeater {
        model: root.rows
        delegate: RowLayout {
            required property var modelData
            objectName: "paymentRow"
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.ListItem
            Accessible.name: [modelData.name, modelData.due, modelData.amount].filter(part => !!part).join(", ")
            BrandMark {
                name: modelData.name
                brandId: modelData.brand
                size: 28
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                SizedText {
                    objectName: "paymentName"
                    text: modelData.name
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    size: 13.5
                    font.weight: Font.DemiBold
                    color: root.ink
                }
                SizedText {
                    objectName: "paymentDue"
                    text: modelData.due
                    size: 11.5
                    color: modelData.soon ? Theme.orange : Theme.alpha(root.ink, 0.78)
                }
            }
            Text {
                objectName: "paymentAmount"
                text: modelData.amount
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: root.ink
            }
        }
    }

    Rectangle {
        visible: totalRow.visible
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.alpha(root.ink, 0.1)
    }
    RowLayout {
        id: totalRow
        objectName: "paymentTotal"
        visible: root.card !== null && root.card.paymentTotal.length > 0
        Layout.fillWidth: true
        Text {
            text: "This week"
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.alpha(root.ink, 0.78)
        }
        Item { Layout.fillWidth: true }
        SizedText {
            objectName: "paymentTotalText"
            text: root.card ? root.card.paymentTotal : ""
            size: 13.5
            weight: Font.Bold
            color: root.ink
        }
    }
}
