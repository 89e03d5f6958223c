import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// The spending of the day the brief looks at: the day's amount with where most of it went, and
// the month so far beside it. A click opens the life page's money part.
RowLayout {
    id: root

    property QtObject card: null
    readonly property var value: card ? card.spent : ({})
    readonly property color ink: Theme.primary

    spacing: 8

    Repeater {
        model: [
            { key: "day", title: root.value.label || "", amount: root.value.amount || "", note: root.value.note || "",
              symbol: "creditcard.fill", tint: Theme.emerald },
            { key: "month", title: root.value.monthLabel || "", amount: root.value.month || "", note: "",
              symbol: "calendar", tint: Theme.sky }
        ]
        delegate: Rectangle {
            required property var modelData
            objectName: "spentTile"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            implicitHeight: tile.implicitHeight + 20
            radius: 12
            readonly property color tileTint: modelData.tint
            color: Theme.alpha(tileTint, 0.08)
            Accessible.role: Accessible.Button
            Accessible.name: [modelData.title, modelData.amount, modelData.note].filter(part => !!part).join(", ")
            HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            PlainToolTip {
                objectName: "spentHelp"
                visible: hover.hovered
                delay: 600
                text: "Open Money & documents"
            }
            TapHandler { onTapped: if (root.card) root.card.openMoney() }
            ColumnLayout {
                id: tile
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 3
                RowLayout {
                    spacing: 4
                    Symbol { name: modelData.symbol; size: 11; color: tileTint }
                    Text {
                        text: modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: tileTint
                    }
                }
                Text {
                    objectName: modelData.key === "day" ? "spentAmount" : "spentMonth"
                    text: modelData.amount
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                    color: root.ink
                }
                Text {
                    visible: text.length > 0
                    text: modelData.note
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    CutTip {}
                    Layout.fillWidth: true
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.alpha(root.ink, 0.58)
                }
            }
        }
    }
}
