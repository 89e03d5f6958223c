import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Money

// The life window's money forecast: what leaves the account in the next 30 days (totals, five
// weekly bars, the first six payments) and what is left of the balance, with an editor to set
// the balance by hand. Inputs: `outgoing` (payment maps, soonest first), `balance` (a map or
// null) and `actions` (the watch's MoneyWatchActions); `changed` asks the owner to reload.
Item {
    id: card

    property var outgoing: []
    property var balance: null
    property var actions: null
    signal changed()
    // Drawn for a dark page (the dashboard's) or the system's light one.
    property bool dark: false
    readonly property var pal: SubscriptionCards.palette(dark)

    // view state, never saved
    property bool editing: false
    property string typed: ""
    property string saveError: ""

    readonly property var view: MoneyWatchCards.forecast(outgoing, balance)

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 36

    function saveBalance() {
        if (!card.actions) {
            card.editing = false
            return
        }
        const result = card.actions.saveBalance(card.typed)
        card.editing = false
        if (!result.stored)
            return
        card.saveError = result.error
        card.changed()
    }

    // the card background shared by the life window's cards
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: card.pal.card
        border.width: 1
        border.color: card.pal.cardEdge
    }

    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 12

        // title row
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, trailing.implicitHeight)
            Text {
                id: title
                text: "Next 30 days"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: card.pal.primary
                maximumLineCount: 1
                elide: Text.ElideRight
                CutTip {}
                width: Math.min(implicitWidth, parent.width - (trailing.visible ? trailing.implicitWidth + 6 : 0))
            }
            SizedText {
                id: trailing
                objectName: "trailing"
                visible: text !== ""
                anchors.right: parent.right
                anchors.baseline: title.baseline
                text: card.view.trailing
                size: 12.5
                color: card.pal.secondary
                maximumLineCount: 1
            }
        }

        Text {
            objectName: "emptyText"
            visible: card.view.empty
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Nothing due that Mivel knows of. Bills and subscriptions it finds show up here before they're taken."
            font.pixelSize: 13
            color: card.pal.secondary
        }

        // five weekly bars in the currency with the largest total
        Row {
            objectName: "chart"
            visible: !card.view.empty
            width: parent.width
            height: 60
            spacing: 6
            Repeater {
                model: card.view.bars
                Item {
                    required property var modelData
                    required property int index
                    objectName: "week" + index
                    width: (column.width - 24) / 5
                    height: 60
                    Text {
                        textFormat: Text.PlainText
                        id: weekLabel
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: card.pal.secondary
                    }
                    Rectangle {
                        objectName: "bar"
                        anchors.bottom: weekLabel.top
                        anchors.bottomMargin: 3
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width
                        height: modelData.height
                        radius: 4
                        color: Theme.alpha(MoneyWatchCards.tint, modelData.opacity)
                    }
                }
            }
        }

        // the first six payments
        Repeater {
            model: card.view.empty ? [] : card.view.rows
            Item {
                required property var modelData
                objectName: "payment_" + modelData.id
                width: column.width
                height: Math.max(28, texts.implicitHeight)
                BrandMark {
                    id: mark
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.name
                    brandId: modelData.brandId
                    size: 24
                }
                Column {
                    id: texts
                    anchors.left: mark.right
                    anchors.leftMargin: 10
                    anchors.right: amount.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        textFormat: Text.PlainText
                        objectName: "name"
                        width: parent.width
                        text: modelData.name
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: card.pal.primary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        CutTip {}
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: modelData.detail
                        font.pixelSize: 11
                        color: card.pal.secondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        CutTip {}
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    id: amount
                    objectName: "amount"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.amount
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: card.pal.primary
                }
            }
        }

        // what is left of the balance, and the editor
        Item {
            width: parent.width
            height: Math.max(balanceText.implicitHeight, controls.height)
            Symbol {
                id: note
                visible: card.view.hasBalance
                anchors.verticalCenter: parent.verticalCenter
                name: "banknote"
                size: 12
                color: card.pal.secondary
            }
            Text {
                textFormat: Text.PlainText
                id: balanceText
                objectName: "balanceLine"
                anchors.left: note.visible ? note.right : parent.left
                anchors.leftMargin: note.visible ? 6 : 0
                anchors.right: controls.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.view.balanceLine
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                font.weight: card.view.hasBalance ? Font.Medium : Font.Normal
                color: card.pal.secondary
            }
            Row {
                id: controls
                visible: card.actions !== null
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                height: card.editing ? field.implicitHeight : setButton.implicitHeight
                Text {
                    id: setButton
                    objectName: "setBalance"
                    visible: !card.editing
                    text: "Set balance"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: card.pal.violet
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.editing = true
                    }
                }
                TextField {
                    id: field
                    objectName: "balanceField"
                    visible: card.editing
                    width: 110
                    placeholderText: "Balance"
                    text: card.typed
                    onTextEdited: card.typed = text
                    onAccepted: card.saveBalance()
                    Accessible.name: "Balance"
                }
                GraphiteButton {
                    objectName: "saveBalance"
                    visible: card.editing
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Save"
                    controlSize: Graphite.Small
                    onClicked: card.saveBalance()
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "saveError"
            visible: card.saveError !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.saveError
            font.pixelSize: 11
            color: card.pal.red
        }
    }
}
