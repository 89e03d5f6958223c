import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// The panel's conversation: "Open in big window" over the thread, and the undo bar under it.
ColumnLayout {
    id: page

    required property PanelContext context
    property alias undoBar: undoBar
    property alias thread: thread
    // The height the rest of the panel leaves the thread.
    property real threadRoom: 100000

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        Layout.bottomMargin: 4
        Item { Layout.fillWidth: true }
        GlassButton {
            objectName: "bigWindowButton"
            text: "Open in big window"
            symbol: "arrow.up.left.and.arrow.down.right"
            fontSize: 11.5
            visible: page.context.bigWindowAvailable
            enabled: !page.context.running
            help: page.context.bigWindowHelp
            onClicked: page.context.openInBigWindow()
        }
    }

    Thread {
        id: thread
        objectName: "thread"
        context: page.context
        room: page.threadRoom
        active: page.context.middlePage === "conversation"
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
    }

    // After a change that can be undone: its title and "Undo", for eight seconds, and for as
    // long as the pointer rests on it.
    UndoBar {
        id: undoBar
        model: page.context.undoBar
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        Layout.topMargin: shown ? 6 : 0
        Layout.preferredHeight: implicitHeight
    }
}
