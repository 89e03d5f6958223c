import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Life

// The house-bills card's months chart: a glass column per month stacking electricity, gas, water
// and internet (rent left out), a legend of the kinds that occur and, while the pointer rests on
// a month, its name and utility total. Hovering dims the other months' bars.
ColumnLayout {
    id: root

    property Item card: null
    readonly property var view: card ? card.view : ({})
    readonly property var columns: view.columns || []

    spacing: 12

    RowLayout {
        spacing: 16
        Layout.fillWidth: true
        Repeater {
            model: root.view.legend || []
            delegate: Row {
                objectName: "legend_" + modelData.kind
                required property var modelData
                spacing: 8
                Rectangle { width: 7; height: 7; radius: 3.5; color: parent.modelData.tint; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: parent.modelData.title; font.pixelSize: 12; color: LifePageLook.muted }
            }
        }
        Item { Layout.fillWidth: true }
        SizedText {
            objectName: "hoverLabel"
            visible: text !== ""
            text: root.card && root.card.hovered !== null && root.card.model
                ? root.card.model.hoverLabel(root.card.hovered) : ""
            size: 12.5
            color: LifePageLook.soft
        }
    }

    Row {
        id: months
        objectName: "months"
        Layout.fillWidth: true
        Layout.preferredHeight: 252
        height: 252
        Repeater {
            model: root.columns
            delegate: Item {
                id: column
                objectName: "month_" + index
                required property var modelData
                required property int index
                readonly property bool dimmed: root.card && root.card.hovered !== null
                    && root.card.hovered.getTime() !== modelData.start.getTime()
                width: months.width / Math.max(1, root.columns.length)
                height: months.height

                Item {
                    id: barArea
                    objectName: "barArea"
                    width: parent.width
                    height: parent.height - label.height - 8
                    opacity: column.dimmed ? 0.45 : 1
                    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
                    GlassColumn {
                        objectName: "glass"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        height: Math.max(barArea.height * column.modelData.fraction, 3)
                        columnWidth: 18
                        parts: column.modelData.parts
                        topValue: column.modelData.top
                        delay: column.index * 0.03
                        shown: root.card ? root.card.shown : false
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    id: label
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: column.modelData.letter
                    font.pixelSize: 11
                    color: column.modelData.bright ? LifePageLook.text : LifePageLook.secondary
                }
                HoverHandler {
                    onHoveredChanged: {
                        if (!root.card)
                            return
                        if (hovered)
                            root.card.hovered = column.modelData.start
                        else if (root.card.hovered !== null && root.card.hovered.getTime() === column.modelData.start.getTime())
                            root.card.hovered = null
                    }
                }
            }
        }
    }
}
