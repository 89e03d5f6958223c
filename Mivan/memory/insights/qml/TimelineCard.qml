import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Memory

// Time spent per app over a span: a header with the four main apps' icons, one row per block
// (folded to the blocks with the most time until unfolded) and the show-more button. `model` is
// a TimelineCardModel; in a chat turn it is made from the item's `value`, folded to `collapsed`
// rows (the chat's item view sets `chat` and `value`).
Column {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null
    property int collapsed: 8
    property QtObject model: value ? MemoryCards.timeline(value, collapsed, root) : null
    readonly property var rows: model ? model.rows : []

    spacing: 8

    RowLayout {
        objectName: "header"
        width: parent.width

        ColumnLayout {
            Layout.leftMargin: 4
            spacing: 1
            Text {
                objectName: "title"
                text: root.model ? root.model.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            SizedText {
                objectName: "subtitle"
                text: root.model ? root.model.subtitle : ""
                size: 11.5
                font.weight: Font.Medium
                color: Theme.secondary
            }
        }
        Item { Layout.fillWidth: true }
        Row {
            objectName: "topApps"
            Layout.rightMargin: 4
            spacing: -4
            visible: root.model ? root.model.topApps.length > 0 : false
            Repeater {
                model: root.model ? root.model.topApps : []
                delegate: AppIcon {
                    required property string modelData
                    desktopId: modelData
                    size: 18
                }
            }
        }
    }

    Column {
        objectName: "rows"
        width: parent.width
        spacing: 2
        visible: root.rows.length > 0

        Repeater {
            model: root.rows
            delegate: TimelineRow {
                required property var modelData
                width: parent ? parent.width : 0
                block: modelData
                barWidthFor: function(available) { return root.model.barWidth(available, modelData.active) }
                onOpenRequested: root.model.open(modelData.id)
            }
        }
    }

    SizedText {
        objectName: "showMore"
        visible: text.length > 0
        leftPadding: 4
        rightPadding: 4
        text: root.model ? root.model.buttonLabel : ""
        size: 11.5
        font.weight: Font.Medium
        color: Theme.violet
        Accessible.role: Accessible.Button
        Accessible.name: text
        TapHandler { onTapped: root.model.toggle() }
    }
}
