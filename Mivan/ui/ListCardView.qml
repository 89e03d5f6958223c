import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui

// A titled list of rows a tool produced: `card` is {title, subtitle, symbol, rows}, each row
// {id, title, subtitle, trailing, icon, open} with icon {kind: "symbol", name, tint} or
// {kind: "app", desktopId} or {kind: "file", path}. The card shows its first `collapsed` rows
// and a toggle for the rest.
Column {
    id: root

    property var card: ({})
    property int collapsed: 8
    property bool showAll: false
    readonly property var rows: card && card.rows ? card.rows : []
    readonly property int visibleCount: Cards.visibleRows(rows.length, collapsed, showAll)

    spacing: 8

    RowLayout {
        objectName: "header"
        width: parent.width
        spacing: 6

        Symbol {
            Layout.leftMargin: 4
            name: root.card.symbol || ""
            size: 12
            font.weight: Font.DemiBold
            color: Theme.violet
        }
        Text {
            objectName: "title"
            text: root.card.title || ""
            // Read out by screen readers (and found by the end-to-end tests).
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            CutTip {}
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.primary
            Layout.fillWidth: false
            Layout.maximumWidth: root.width - 40
        }
        Item { Layout.fillWidth: true }
        SizedText {
            objectName: "subtitle"
            Layout.rightMargin: 4
            visible: text.length > 0
            text: root.card.subtitle || ""
            size: 11.5
            font.weight: Font.Medium
            color: Theme.ink
        }
    }

    Column {
        objectName: "rows"
        width: parent.width
        spacing: 2
        visible: root.rows.length > 0

        Repeater {
            model: root.rows
            // Every row keeps its own view (and hover) while the card grows or shrinks.
            ListRow {
                required property var modelData
                required property int index
                width: parent.width
                row: modelData
                visible: index < root.visibleCount
            }
        }
    }

    T.AbstractButton {
        id: toggle
        objectName: "toggle"
        visible: root.rows.length > 0 && Cards.hasToggle(root.rows.length, root.collapsed)
        text: Cards.toggleText(root.rows.length, root.collapsed, root.showAll)
        leftPadding: 4
        rightPadding: 4
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        hoverEnabled: true
        contentItem: Text {
            text: toggle.text
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.violet
        }
        onClicked: root.showAll = !root.showAll
        Accessible.role: Accessible.Button
        Accessible.name: text
    }
}
