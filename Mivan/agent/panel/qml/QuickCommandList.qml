import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// The quick commands matching a "/" draft; choosing one runs it and empties the draft.
ColumnLayout {
    id: root

    required property PanelContext context

    spacing: 0

    Text {
        visible: root.context.quickCommands.length === 0
        text: "No quick command matches"
        font.pixelSize: 12
        color: Theme.inkSoft
        Layout.margins: 8
    }

    Repeater {
        model: root.context.quickCommands
        T.AbstractButton {
            id: row
            required property var modelData
            required property int index
            implicitHeight: 30
            hoverEnabled: true
            Layout.fillWidth: true
            onClicked: root.context.runQuickCommand(index)
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            background: Rectangle { radius: 8; color: row.hovered ? Theme.hoverFill : "transparent" }
            contentItem: RowLayout {
                spacing: 8
                Symbol { name: row.modelData.symbol; size: 12; color: Theme.violet; Layout.leftMargin: 8 }
                Text { textFormat: Text.PlainText; text: row.modelData.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.primary }
                Text {
                    textFormat: Text.PlainText
                    text: row.modelData.subtitle
                    font.pixelSize: 12
                    color: Theme.ink
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
    }
}
