import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Chats

// One saved chat in the sidebar: its title and second line, a spinner while the window's own
// chat runs it, a pin when pinned. Click (or Return) opens it; the context menu (right click or
// the Menu key) renames, files, pins, exports and deletes it; it can be dragged onto a folder.
// While the window's model says so, the row is the rename field.
Item {
    id: root

    required property ChatsWindow chats
    property string rowId
    property string title
    property string subtitle
    property bool pinned
    property bool running
    property bool inFolder
    readonly property bool selected: chats.model.selected === rowId
    readonly property bool renaming: chats.model.renaming === rowId
    // The sidebar's one chat menu, opened for this row.
    signal menuRequested(string rowId)
    // Clicked: the list takes the keyboard, so Up and Down go on from here.
    signal activated()

    implicitHeight: 46
    height: implicitHeight

    // A screen reader reads the chat's title, then its second line and whether it is pinned or
    // answering; its press action opens it like a click.
    Accessible.role: Accessible.ListItem
    Accessible.name: root.title
    Accessible.description: [root.subtitle, root.pinned ? "pinned" : "", root.running ? "answering" : ""]
                            .filter((part) => part.length > 0).join(", ")
    Accessible.selectable: true
    Accessible.selected: root.selected
    Accessible.focusable: true
    Accessible.onPressAction: {
        root.chats.select(root.rowId)
        root.activated()
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 7
        color: root.selected ? Theme.alpha(Theme.violet, 0.16) : (hover.hovered ? Theme.hoverFill : "transparent")
    }
    HoverHandler { id: hover }

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        enabled: !root.renaming
        drag.target: dragProxy
        drag.threshold: 8
        onPressed: (mouse) => {
            if (mouse.button === Qt.LeftButton) {
                dragProxy.x = mouse.x
                dragProxy.y = mouse.y
            }
        }
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                root.menuRequested(root.rowId)
            else {
                root.chats.select(root.rowId)
                root.activated()
            }
        }
        onReleased: if (dragProxy.Drag.active) dragProxy.Drag.drop()
    }

    // What a drag carries: the chat's id as plain text.
    Item {
        id: dragProxy
        width: 1
        height: 1
        Drag.active: area.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction
        Drag.mimeData: ({ "text/plain": root.rowId })
    }

    Keys.onReturnPressed: root.chats.select(root.rowId)
    Keys.onMenuPressed: root.menuRequested(root.rowId)

    RowLayout {
        visible: !root.renaming
        anchors.fill: parent
        anchors.leftMargin: root.inFolder ? 34 : 16
        anchors.rightMargin: 14
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                objectName: "chatRowTitle"
                text: root.title
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                CutTip {}
            }
            Label {
                textFormat: Text.PlainText
                text: root.subtitle
                font.pixelSize: 11
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                CutTip {}
            }
        }
        Spinner {
            visible: root.running
            size: 12
        }
        Symbol {
            visible: !root.running && root.pinned
            name: "pin.fill"
            size: 10
            color: Theme.secondary
        }
    }

    Loader {
        active: root.renaming
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        sourceComponent: SearchField {
            objectName: "chatRenameField"
            placeholderText: "Name"
            Component.onCompleted: {
                text = root.chats.displayTitle(root.rowId)
                selectAll()
                forceActiveFocus()
            }
            onAccepted: root.chats.commitRename(root.rowId, text)
            onActiveFocusChanged: if (!activeFocus) root.chats.commitRename(root.rowId, text)
            Keys.onEscapePressed: root.chats.model.renaming = ""
        }
    }

}
