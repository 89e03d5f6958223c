import QtQuick
import Mivel.Ui
import Mivel.Money

// "Worth a second look": the money watch's spending flags, each with "It's fine", which waves it
// through for good. Inputs: `flags` (flag maps, newest first), `actions` (MoneyWatchActions);
// `changed` asks the owner to reload, after which the row is gone.
Item {
    id: card

    property var flags: []
    property var actions: null
    signal changed()
    // Drawn for a dark page (the dashboard's) or the system's light one.
    property bool dark: false
    readonly property var pal: SubscriptionCards.palette(dark)

    property string saveError: ""

    readonly property var rows: MoneyWatchCards.flagRows(flags)

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 28

    function acknowledge(flagId) {
        if (!card.actions)
            return
        card.saveError = card.actions.acknowledge(flagId)
        card.changed()
    }

    // the card background shared by the life window's cards
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: card.pal.card
        border.width: 1
        border.color: card.pal.cardEdge
    }

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10

        Row {
            spacing: 5
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.magnifyingglass"
                size: 12.5
                color: card.pal.secondary
            }
            SizedText {
                text: "Worth a second look"
                size: 12.5
                font.weight: Font.DemiBold
                color: card.pal.secondary
            }
        }

        Repeater {
            model: card.rows
            Item {
                required property var modelData
                objectName: "flag_" + modelData.id
                width: column.width
                height: Math.max(texts.implicitHeight, fine.implicitHeight)
                Symbol {
                    id: icon
                    objectName: "icon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.symbol
                    size: 16
                    color: MoneyWatchCards.flagTint
                }
                Column {
                    id: texts
                    anchors.left: icon.right
                    anchors.leftMargin: 12
                    anchors.right: fine.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    SizedText {
                        width: parent.width
                        text: modelData.title
                        size: 13.5
                        font.weight: Font.DemiBold
                        color: card.pal.primary
                        wrapMode: Text.WordWrap
                    }
                    SizedText {
                        objectName: "detail"
                        width: parent.width
                        text: modelData.detail
                        size: 11.5
                        color: card.pal.secondary
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        CutTip {}
                    }
                }
                GraphiteButton {
                    id: fine
                    objectName: "itsFine"
                    visible: card.actions !== null
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "It's fine"
                    controlSize: Graphite.Small
                    onClicked: card.acknowledge(modelData.id)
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
