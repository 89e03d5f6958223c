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

    // The menus close when the window loses the focus: they don't stay over it while the user
    // works elsewhere.
    readonly property bool windowActive: Window.active
    onWindowActiveChanged: if (!windowActive) { moveMenu.close(); chatMenu.close(); folderMenu.close() }

    // The one chat menu and the one folder menu, opened for the row that asked.
    property string menuRow
    property string menuFolder
    function openChatMenu(rowId) {
        menuRow = rowId
        chatMenu.popup()
    }
    function openFolderMenu(folderId) {
        menuFolder = folderId
        folderMenu.popup()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 10
        spacing: 6

        SearchField {
            id: search
            objectName: "chatsSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            placeholderText: "Search all chats"
            text: root.model.query
            onTextEdited: root.model.query = text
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
            // The selected chat's menu, rename (F2) and delete (it can be undone).
            Keys.onMenuPressed: if (root.model.selected.length > 0) root.openChatMenu(root.model.selected)
            Keys.onPressed: (event) => {
                if (root.model.selected.length === 0)
                    return
                if (event.key === Qt.Key_F2) {
                    root.model.renaming = root.model.selected
                    event.accepted = true
                } else if (event.key === Qt.Key_Delete) {
                    root.chats.deleteChat(root.model.selected)
                    event.accepted = true
                }
            }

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
                        onMenuRequested: (rowId) => root.openChatMenu(rowId)
                        onActivated: list.forceActiveFocus()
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
                        onMenuRequested: (folderId) => root.openFolderMenu(folderId)
                    }
                }
                Component {
                    id: headerRow
                    RowLayout {
                        height: 30
                        spacing: 4
                        Label {
                            textFormat: Text.PlainText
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
                    SizedText {
                        height: 24
                        leftPadding: 40
                        verticalAlignment: Text.AlignVCenter
                        text: row.title
                        size: 11.5
                        color: Theme.secondary
                    }
                }
                Component {
                    id: emptyRow
                    SizedText {
                        objectName: "chatsEmptyText"
                        topPadding: 6
                        bottomPadding: 6
                        leftPadding: 14
                        rightPadding: 14
                        width: row.width
                        wrapMode: Text.Wrap
                        text: row.title
                        size: 12.5
                        color: Theme.ink
                    }
                }
            }
        }
    }

    // A menu drawn with the theme, following it while open or shut: a popup keeps the palette it
    // was made with, so the window's own palette would leave it light in the dark look.
    component ThemedMenu: Menu {
        palette.window: Theme.groupFill
        palette.windowText: Theme.primary
        palette.base: Theme.groupFill
        palette.text: Theme.primary
        palette.button: Theme.groupFill
        palette.buttonText: Theme.primary
        palette.highlight: Theme.violet
        palette.highlightedText: Theme.onAccent
    }

    ThemedMenu {
        id: chatMenu
        objectName: "chatMenu"
        onAboutToShow: {
            pinItem.text = root.chats.isPinned(root.menuRow) ? "Unpin" : "Pin"
            targets.model = root.chats.moveTargets(root.menuRow)
        }

        MenuItem {
            text: "Rename\u2026"
            onTriggered: root.chats.model.renaming = root.menuRow
        }
        // "No Folder", a rule, the folders, a rule, "New Folder…". Without folders the two rules
        // would meet, so the first one shows only above a folder.
        ThemedMenu {
            id: moveMenu
            objectName: "moveMenu"
            title: "Move to"
            Instantiator {
                id: targets
                model: []
                delegate: PlainMenuItem {
                    required property var modelData
                    text: modelData.name
                    enabled: modelData.enabled
                    onTriggered: root.chats.moveTo(root.menuRow, modelData.id)
                }
                // "No Folder" goes above the rule, each folder below it.
                onObjectAdded: (index, object) => moveMenu.insertItem(index === 0 ? 0 : index + 1, object)
                onObjectRemoved: (index, object) => moveMenu.removeItem(object)
            }
            MenuSeparator {
                objectName: "noFolderRule"
                visible: targets.count > 1
                height: visible ? implicitHeight : 0
            }
            MenuSeparator {}
            MenuItem {
                text: "New Folder\u2026"
                onTriggered: root.chats.moveToNewFolder(root.menuRow)
            }
        }
        MenuItem {
            id: pinItem
            text: "Pin"
            onTriggered: root.chats.togglePin(root.menuRow)
        }
        MenuItem {
            text: "Export as Markdown\u2026"
            onTriggered: root.chats.exportChat(root.menuRow)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "deleteChatItem"
            text: "Delete"
            onTriggered: root.chats.deleteChat(root.menuRow)
        }
    }

    ThemedMenu {
        id: folderMenu
        objectName: "folderMenu"
        onAboutToShow: colors.model = root.chats.colorChoices(root.menuFolder)
        MenuItem {
            text: "Rename\u2026"
            onTriggered: root.chats.model.renamingFolder = root.menuFolder
        }
        ThemedMenu {
            id: colorMenu
            objectName: "colorMenu"
            title: "Colour"
            Instantiator {
                id: colors
                model: []
                // The colour's name after a filled circle, ticked for the folder's own colour.
                delegate: MenuItem {
                    id: colorItem
                    required property var modelData
                    readonly property string symbol: modelData.checked ? "checkmark.circle.fill" : "circle.fill"
                    text: modelData.name
                    onTriggered: root.chats.recolorFolder(root.menuFolder, modelData.color)
                    contentItem: Row {
                        spacing: 6
                        Symbol {
                            name: colorItem.symbol
                            size: colorItem.font.pixelSize > 0 ? colorItem.font.pixelSize : 13
                            color: colorLabel.color
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            id: colorLabel
                            text: colorItem.text
                            textFormat: Text.PlainText
                            font: colorItem.font
                            color: colorItem.highlighted ? colorItem.palette.highlightedText : colorItem.palette.windowText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                onObjectAdded: (index, object) => colorMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => colorMenu.removeItem(object)
            }
        }
        MenuSeparator {}
        MenuItem {
            text: "Delete Folder"
            onTriggered: root.chats.deleteFolder(root.menuFolder)
        }
    }
}
