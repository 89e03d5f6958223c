import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// The card the user pays with by phone, its three latest payments and the money-alerts switch;
// without phone payments, the three latest payments of any kind under a plain statement card.
LifeCard {
    id: root

    required property LifeBento bento
    readonly property var view: bento.wallet

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, alerts.height)
            WhiteTitle {
                id: title
                objectName: "walletTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - alertsLabel.width - alerts.width - 20)
                text: root.view.title || ""
            }
            // The switch's own label is hidden: "Alerts" stands beside it in the header, and its
            // tooltip says what it turns on.
            SizedText {
                id: alertsLabel
                objectName: "alertsLabel"
                anchors.right: alerts.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "Alerts"
                size: 13.5
                color: LifeLook.whiteAt(0.5)
                Accessible.ignored: true // the switch's own name
            }
            ToggleSwitch {
                id: alerts
                objectName: "alerts"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                darkGround: true
                checked: root.bento.alerts
                onToggled: root.bento.alerts = checked
                Accessible.name: "Alerts"
                ToolTip.visible: hovered
                ToolTip.text: "Money forecast and unusual charges"
            }
        }

        Item { width: 1; height: 16 }

        WalletArt {
            objectName: "art"
            width: parent.width
            height: 142
            title: root.view.art ? root.view.art.title : ""
            digits: root.view.art ? root.view.art.digits : ""
            kind: root.view.art ? root.view.art.kind : "debit"
        }

        Item { width: 1; height: 16 }

        Text {
            text: "Recent"
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: LifeLook.whiteAt(0.4)
        }

        Item { width: 1; height: 4 }

        Repeater {
            objectName: "payments"
            model: root.view.rows || []
            LifeRow {
                required property var modelData
                width: parent.width
                letter: modelData.letter
                tint: modelData.tint
                title: modelData.title
                detail: modelData.detail
                amount: modelData.amount
                positive: modelData.positive
            }
        }
    }
}
