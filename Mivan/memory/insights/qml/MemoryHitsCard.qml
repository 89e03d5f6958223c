import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Memory

// The hits of a memory search: a header and one row per hit, never folded. `model` is a
// MemoryHitsCardModel; in a chat turn it is made from the item's `value` (the chat's item view
// sets `chat` and `value`).
Column {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null
    property QtObject model: value ? MemoryCards.hits(value, root) : null
    readonly property var rows: model ? model.rows : []

    spacing: 8

    RowLayout {
        objectName: "header"
        width: parent.width
        spacing: 6

        Symbol {
            Layout.leftMargin: 4
            name: "brain.head.profile"
            size: 12
            font.weight: Font.DemiBold
            color: Theme.violet
        }
        Text {
            objectName: "headerText"
            Layout.fillWidth: true
            Layout.rightMargin: 4
            text: root.model ? root.model.header : ""
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.primary
            CutTip {}
        }
    }

    Column {
        objectName: "rows"
        visible: root.rows.length > 0
        width: parent.width
        spacing: 2

        Repeater {
            model: root.rows
            delegate: HitRow {
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                hit: modelData
                onOpenRequested: root.model.open(index)
            }
        }
    }
}
