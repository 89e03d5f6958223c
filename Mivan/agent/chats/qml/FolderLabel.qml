import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Chats

// A folder of the sidebar: its symbol in its colour, its name (or the rename field) and how
// many chats it holds. A click opens or closes it; chats dropped on it move into it; its menu
// renames, recolours and deletes it.
Item {
    id: root

    required property ChatsWindow chats
    property string folderId
    property string name
    property string folderColor
    property int count
    property bool expanded
    readonly property bool renaming: chats.model.renamingFolder === folderId
    // The sidebar's one folder menu, opened for this folder.
    signal menuRequested(string folderId)

    implicitHeight: 32
    height: implicitHeight

    // Read as a folder with its count and whether it is open; pressing it opens or closes it.
    Accessible.role: Accessible.TreeItem
    Accessible.name: root.name
    Accessible.description: (root.count === 1 ? "1 chat" : root.count + " chats") + (root.expanded ? ", open" : ", closed")
    Accessible.onPressAction: root.chats.setFolderExpanded(root.folderId, !root.expanded)

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        color: drop.containsDrag ? Theme.alpha(root.folderColor, 0.18)
                                 : (hover.hovered ? Theme.hoverFill : "transparent")
    }
    HoverHandler { id: hover }

    DropArea {
        id: drop
        anchors.fill: parent
        onDropped: (event) => {
            root.chats.dropChats(root.folderId, [event.text])
            event.acceptProposedAction()
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !root.renaming
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                root.menuRequested(root.folderId)
            else
                root.chats.setFolderExpanded(root.folderId, !root.expanded)
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 7

        Symbol {
            name: root.expanded ? "chevron.down" : "chevron.right"
            size: 10
            color: Theme.secondary
        }
        Symbol {
            name: "folder.fill"
            size: 13
            color: root.folderColor
        }
        Label {
            textFormat: Text.PlainText
            visible: !root.renaming
            objectName: "folderName"
            text: root.name
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.primary
            elide: Text.ElideRight
            Layout.fillWidth: true
            CutTip {}
        }
        Label {
            textFormat: Text.PlainText
            visible: !root.renaming && root.count > 0
            text: root.count
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.secondary
        }
        SearchField {
            id: field
            objectName: "folderRenameField"
            visible: root.renaming
            placeholderText: "Folder name"
            Layout.fillWidth: true
            onVisibleChanged: {
                if (visible) {
                    text = root.name
                    selectAll()
                    forceActiveFocus()
                }
            }
            Component.onCompleted: if (visible) { text = root.name; selectAll(); forceActiveFocus() }
            onAccepted: root.chats.commitFolderRename(root.folderId, text)
            onActiveFocusChanged: if (!activeFocus && visible) root.chats.commitFolderRename(root.folderId, text)
            Keys.onEscapePressed: root.chats.model.renamingFolder = ""
        }
    }

}
