import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Brief

// The to-do section: the one undo bar of the window over a row per to-do (its tick marks it done
// in the task list; a failure keeps the row and says why) and a row per promise.
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary

    spacing: 4

    UndoBar {
        Layout.alignment: Qt.AlignHCenter
        model: root.card ? root.card.undoBar : null
    }
    Text {
        objectName: "todoProblem"
        visible: text.length > 0
        Layout.fillWidth: true
        text: root.card ? root.card.todoProblem : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.red
    }
    Repeater {
        model: root.card ? root.card.reminders : []
        delegate: RowLayout {
            required property var modelData
            objectName: "todoRow"
            Layout.fillWidth: true
            spacing: 10
            AbstractButton {
                objectName: "tickButton"
                visible: root.card && root.card.canTick
                width: 18
                height: 18
                Accessible.name: "Mark done"
                onClicked: root.card.tick(modelData.id)
                contentItem: Symbol { name: "circle"; size: 16; color: Theme.alpha(root.ink, 0.58) }
                background: Item {}
            }
            Text {
                objectName: "todoTitle"
                Layout.fillWidth: true
                text: modelData.title
                textFormat: Text.PlainText
                Accessible.name: text
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.Medium
                color: root.ink
            }
            Text {
                visible: text.length > 0
                text: modelData.due
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: modelData.due === "overdue" ? Theme.red : Theme.alpha(root.ink, 0.58)
            }
        }
    }
    Repeater {
        model: root.card ? root.card.promises : []
        delegate: BriefPromiseRow {
            required property var modelData
            Layout.fillWidth: true
            row: modelData
        }
    }
}
