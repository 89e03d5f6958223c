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
        delegate: MorningTile {
            required property var modelData
            objectName: "spentTile"
            Layout.fillHeight: true
            title: modelData.title
            value: modelData.amount
            symbol: modelData.symbol
            tint: modelData.tint
            note: modelData.note
            valueName: modelData.key === "day" ? "spentAmount" : "spentMonth"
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
        }
    }
}
