import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// What moves the user's recovery: up to four of the insights' findings (`rows`, healthbento.h's
// whatMoves), each a habit whose days go with a different recovery, with its basis, a bar of the
// effect growing right (green) or left (red) of a centre tick, and the effect as a signed whole
// number. Plain text only.
HealthCard {
    id: root

    property var rows: []

    objectName: "whatMovesCard"
    dark: true
    radius: 22
    padding: 0
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 0
        RowLayout {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                text: "What moves your recovery"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Graphite.text
            }
            Item { Layout.fillWidth: true }
            SizedText {
                objectName: "movesNote"
                text: "from your own days \u00b7 on this computer"
                size: 12.5
                color: Graphite.textMuted
            }
        }
        Item { width: 1; height: 16 }
        Repeater {
            model: root.rows
            delegate: Item {
                id: row
                required property var modelData
                objectName: "whatMoves_" + modelData.id
                width: column.width
                height: line.implicitHeight + 24
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.title + ", " + modelData.effect
                Rectangle { width: parent.width; height: 1; color: PageKit.white(0.06) }
                RowLayout {
                    id: line
                    y: 12
                    width: parent.width
                    spacing: 16
                    Column {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            CutTip {}
                            text: row.modelData.title
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: Graphite.text
                        }
                        SizedText {
                            objectName: "basis"
                            width: parent.width
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            text: row.modelData.basis
                            size: 12.5
                            color: Graphite.textMuted
                        }
                    }
                    Item {
                        objectName: "effectBar"
                        Layout.preferredWidth: 120
                        Layout.preferredHeight: 8
                        Layout.leftMargin: 8
                        Rectangle { x: 59.5; y: -4; width: 1; height: 16; color: PageKit.white(0.18) }
                        Rectangle {
                            objectName: "effectFill"
                            x: row.modelData.barX
                            width: row.modelData.barWidth
                            height: 8
                            radius: 4
                            color: row.modelData.good ? Graphite.good : Graphite.red
                        }
                    }
                    Text {
                        objectName: "effectText"
                        Layout.preferredWidth: 40
                        horizontalAlignment: Text.AlignRight
                        textFormat: Text.PlainText
                        text: row.modelData.effect
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: row.modelData.good ? Graphite.goodPale : Graphite.bad
                    }
                }
            }
        }
    }
}
