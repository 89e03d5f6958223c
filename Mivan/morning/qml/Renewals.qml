import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// "To renew": one row per document due for renewal, its kind's symbol and tint, its title and
// expiry line, and Renew, which asks the assistant in a fresh conversation.
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary

    spacing: 6

    Repeater {
        model: root.card ? root.card.renewals : []
        delegate: RowLayout {
            required property var modelData
            required property int index
            objectName: "renewalRow"
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.title + ", " + modelData.expiry
            Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 8
                color: Theme.alpha(Graphite.fromHex(modelData.tint), 0.15)
                Symbol {
                    anchors.centerIn: parent
                    name: modelData.symbol
                    size: 13
                    font.weight: Font.DemiBold
                    color: Graphite.fromHex(modelData.tint)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                SizedText {
                    objectName: "renewalTitle"
                    text: modelData.title
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    size: 13.5
                    weight: Font.DemiBold
                    color: root.ink
                }
                // When it runs out, in orange: the reason the row is here.
                SizedText {
                    objectName: "renewalExpiry"
                    text: modelData.expiry
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    size: 11.5
                    color: Theme.orange
                }
            }
            GraphiteButton {
                objectName: "renew"
                controlSize: Graphite.Small
                cornerRadius: 8
                visible: root.card !== null && root.card.canAsk
                text: "Renew"
                onClicked: root.card.renew(index)
            }
        }
    }
}
