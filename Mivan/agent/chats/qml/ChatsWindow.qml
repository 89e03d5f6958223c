import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Mivel.Ui
import Mivel.Chats

// The chats window: the toolbar (new chat, new folder, outline), the sidebar of saved chats,
// the conversation with its composer and, on the right, the outline of the questions asked.
// Everything it changes goes through `chats` (the window's controller).
Window {
    id: root

    required property ChatsWindow chats
    readonly property var model: chats.model

    width: 1240
    height: 820
    minimumWidth: 860
    minimumHeight: 560
    title: chats.subtitle.length > 0 ? chats.title + " \u2014 " + chats.subtitle : chats.title
    color: Theme.windowFill
    // The menus (and any control the style draws) follow the theme, so none stays light in the
    // dark look.
    palette.window: Theme.groupFill
    palette.windowText: Theme.primary
    palette.base: Theme.groupFill
    palette.text: Theme.primary
    palette.button: Theme.groupFill
    palette.buttonText: Theme.primary
    palette.highlight: Theme.violet
    palette.highlightedText: Theme.onAccent

    Shortcut { sequence: "Ctrl+N"; onActivated: root.chats.newChat(true) }
    Shortcut { sequence: "Ctrl+Shift+N"; onActivated: root.chats.newFolder() }
    Shortcut { sequence: "Ctrl+F"; onActivated: sidebar.focusSearch() }
    Shortcut { sequence: "Ctrl+W"; onActivated: root.close() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The toolbar: the conversation's title and folder, and the window's three buttons.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 46
            Layout.leftMargin: 16
            Layout.rightMargin: 10
            spacing: 6

            Label {
                textFormat: Text.PlainText
                objectName: "windowHeading"
                text: root.chats.title
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.primary
                elide: Text.ElideRight
                Layout.maximumWidth: root.width * 0.5
                CutTip {}
            }
            Label {
                textFormat: Text.PlainText
                visible: root.chats.subtitle.length > 0
                text: root.chats.subtitle
                font.pixelSize: 12
                color: Theme.ink
                elide: Text.ElideRight
                Layout.maximumWidth: 200
                CutTip {}
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "newChatButton"
                symbol: "square.and.pencil"
                size: 16
                help: "New chat  Ctrl+N"
                onClicked: root.chats.newChat(true)
            }
            IconButton {
                objectName: "newFolderButton"
                symbol: "folder.badge.plus"
                size: 16
                help: "New folder  Ctrl+Shift+N"
                onClicked: root.chats.newFolder()
            }
            IconButton {
                objectName: "outlineButton"
                symbol: "sidebar.right"
                size: 16
                on: root.model.showOutline
                help: "Show the questions in this chat, to jump between them"
                onClicked: root.model.showOutline = !root.model.showOutline
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.alpha(Theme.primary, 0.08) }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ChatsSidebar {
                id: sidebar
                chats: root.chats
                Layout.preferredWidth: Math.max(220, Math.min(380, root.width * 0.22))
                Layout.fillHeight: true
            }
            Rectangle { Layout.fillHeight: true; Layout.preferredWidth: 1; color: Theme.alpha(Theme.primary, 0.08) }
            ChatPane {
                chats: root.chats
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            Rectangle {
                visible: root.model.showOutline
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: Theme.alpha(Theme.primary, 0.08)
            }
            ChatOutline {
                visible: root.model.showOutline
                chats: root.chats
                Layout.preferredWidth: Math.max(200, Math.min(340, root.width * 0.19))
                Layout.fillHeight: true
            }
        }
    }

    // What a delete or an export did, with Undo after a delete.
    Rectangle {
        id: notice
        objectName: "chatsNotice"
        visible: root.chats.notice.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        // Under the toolbar, clear of the composer.
        anchors.top: parent.top
        anchors.topMargin: 58
        width: Math.min(noticeRow.implicitWidth + 28, root.width - 40)
        height: 40
        radius: 20
        color: Theme.groupFill
        border.color: Theme.alpha(Theme.primary, 0.12)

        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 10
            Label {
                textFormat: Text.PlainText
                text: root.chats.notice
                color: Theme.primary
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: 520
            }
            PillButton {
                objectName: "undoDeleteButton"
                visible: root.chats.canUndoDelete
                text: "Undo"
                onClicked: root.chats.undoDelete()
            }
            IconButton {
                symbol: "xmark"
                help: "Dismiss"
                onClicked: root.chats.dismissNotice()
            }
        }
        Timer {
            running: notice.visible
            interval: 10000
            onTriggered: root.chats.dismissNotice()
        }
    }
}
