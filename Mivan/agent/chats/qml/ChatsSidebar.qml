import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Chats

// The saved chats: the search field, then pinned chats, folders and date groups as the
// sidebar model lists them. Up and Down move the selection, Return opens it.
Item {
    id: root

    required property ChatsWindow chats
    readonly property var model: chats.model

    function focusSearch() { search.forceActiveFocus() }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 10
        spacing: 6

        TextField {
            id: search
            objectName: "chatsSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            placeholderText: "Search all chats"
            text: root.model.query
            onTextEdited: root.model.query = text
            selectByMouse: true
            color: Theme.primary
            placeholderTextColor: Theme.secondary
            Accessible.name: "Search all chats"
            Keys.onDownPressed: list.moveSelection(1)
            Keys.onEscapePressed: root.model.query = ""
        }

        ListView {
            id: list
            objectName: "chatsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.chats.sidebar
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            activeFocusOnTab: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            // Moves the selection to the next (or previous) chat row.
            function moveSelection(step) {
                let current = -1
                for (let i = 0; i < count; ++i) {
                    const item = itemAtIndex(i)
                    if (item && item.kind === "chat" && item.rowId === root.model.selected) {
                        current = i
                        break
                    }
                }
                let i = current < 0 ? (step > 0 ? 0 : count - 1) : current + step
                for (; i >= 0 && i < count; i += step) {
                    positionViewAtIndex(i, ListView.Contain)
                    const item = itemAtIndex(i)
                    if (item && item.kind === "chat") {
                        root.chats.select(item.rowId)
                        list.forceActiveFocus()
                        return
                    }
                }
            }
            Keys.onDownPressed: moveSelection(1)
            Keys.onUpPressed: moveSelection(-1)

            delegate: Loader {
                id: row
                required property int index
                required property string kind
                required property string rowId
                required property string title
                required property string subtitle
                required property string color
                required property int count
                required property bool expanded
                required property bool pinned
                required property bool inFolder
                required property bool addButton
                required property bool running

                width: ListView.view.width
                sourceComponent: kind === "chat" ? chatRow
                                : kind === "folder" ? folderRow
                                : kind === "header" ? headerRow
                                : kind === "folderEmpty" ? folderEmpty : emptyRow

                Component {
                    id: chatRow
                    ChatRow {
                        chats: root.chats
                        rowId: row.rowId
                        title: row.title
                        subtitle: row.subtitle
                        pinned: row.pinned
                        running: row.running
                        inFolder: row.inFolder
                    }
                }
                Component {
                    id: folderRow
                    FolderLabel {
                        chats: root.chats
                        folderId: row.rowId
                        name: row.title
                        folderColor: row.color
                        count: row.count
                        expanded: row.expanded
                    }
                }
                Component {
                    id: headerRow
                    RowLayout {
                        height: 30
                        spacing: 4
                        Label {
                            text: row.title
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            color: Theme.secondary
                            Layout.leftMargin: 14
                            Layout.topMargin: 8
                        }
                        Item { Layout.fillWidth: true }
                        IconButton {
                            visible: row.addButton
                            objectName: "sidebarNewFolder"
                            symbol: "plus"
                            help: "New folder"
                            Layout.rightMargin: 8
                            Layout.topMargin: 6
                            onClicked: root.chats.newFolder()
                        }
                    }
                }
                Component {
                    id: folderEmpty
                    Label {
                        height: 24
                        leftPadding: 40
                        verticalAlignment: Text.AlignVCenter
                        text: row.title
                        font.pixelSize: 12
                        color: Theme.secondary
                    }
                }
                Component {
                    id: emptyRow
                    Label {
                        objectName: "chatsEmptyText"
                        topPadding: 6
                        bottomPadding: 6
                        leftPadding: 14
                        rightPadding: 14
                        width: row.width
                        wrapMode: Text.Wrap
                        text: row.title
                        font.pixelSize: 13
                        color: Theme.ink
                    }
                }
            }
        }
    }
}
