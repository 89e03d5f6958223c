import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// The whole panel: the composer on top, a middle area (meeting bar, permissions card, then the
// conversation or another page), and the footer; 460 wide, as tall as its content, on glass
// with corners of 24. Every change of its height is reported so the window follows it. While
// the pointer is over the panel it never gets shorter and the footer keeps to the bottom edge,
// so nothing moves under the pointer (a bar that leaves leaves room instead); the panel fits
// its content again once the pointer has left.
FocusScope {
    id: root

    required property PanelContext context
    readonly property var chat: context.chat
    readonly property var panelState: context.state
    // The height the content asks for, and the height held while the pointer is over the panel.
    readonly property real contentHeight: content.implicitHeight + bottom.implicitHeight
    property real heldHeight: 0

    width: 460
    height: implicitHeight
    implicitWidth: 460
    implicitHeight: Math.min(pointer.hovered ? Math.max(contentHeight, heldHeight) : contentHeight,
                             panelState.maxPanelHeight)

    HoverHandler {
        id: pointer
        onHoveredChanged: root.heldHeight = hovered ? root.contentHeight : 0
    }
    onContentHeightChanged: {
        if (pointer.hovered)
            heldHeight = Math.max(heldHeight, contentHeight)
        Qt.callLater(root.fitThread)
    }
    // A panel put away under the pointer opens next time fitted to its content.
    Connections {
        target: root.Window.window
        function onVisibleChanged() { if (!root.Window.window.visible) root.heldHeight = 0 }
    }

    // The thread gets what the rest of the panel leaves of the screen's height, so the panel
    // never grows past the bottom of the screen and the footer stays in view.
    // Worked out once the layout has settled (never inside it: the thread's height is part of
    // what it measures).
    function fitThread() {
        const page = conversationPage.item
        if (!page)
            return
        const room = root.panelState.maxPanelHeight - (root.contentHeight - page.thread.height)
        if (Math.abs(room - page.threadRoom) >= 1)
            page.threadRoom = room
    }
    Connections {
        target: root.panelState
        function onMaxPanelHeightChanged() { Qt.callLater(root.fitThread) }
    }

    // The undo bar is held while the panel's pointer is on it (read from the panel's own hover,
    // which sees every move, also the first one onto a bar that has just appeared).
    Binding {
        target: root.context.undoBar
        property: "held"
        readonly property Item bar: conversationPage.item ? conversationPage.item.undoBar : null
        value: pointer.hovered && bar !== null && bar.visible
               && bar.contains(bar.mapFromItem(root, pointer.point.position.x, pointer.point.position.y))
    }

    onImplicitHeightChanged: context.reportSize(width, implicitHeight)
    Component.onCompleted: context.reportSize(width, implicitHeight)

    Shortcut {
        sequence: "Shift+Ctrl+O"
        enabled: root.context.bigWindowAvailable && root.context.middlePage === "conversation" && !root.context.running
        onActivated: root.context.openInBigWindow()
    }

    Rectangle {
        objectName: "glass"
        anchors.fill: parent
        radius: 24
        color: root.context.glassColour(Appearance.dark)
        border.width: 1
        border.color: Theme.outline
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 0

        Composer {
            objectName: "composer"
            context: root.context
            focus: true
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 10
        }

        Divider { Layout.fillWidth: true }

        ColumnLayout {
            objectName: "middle"
            spacing: 0
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Layout.bottomMargin: 8

            // The parts shown only now and then are made the first time they show, and kept.
            ShownLoader {
                objectName: "meetingBar"
                shown: root.context.meetingBar.active || root.context.meetingBar.hasKept
                file: "MeetingBar.qml"
                initial: ({model: root.context.meetingBar})
                Layout.fillWidth: true
                Layout.bottomMargin: visible ? 8 : 0
            }

            // An automation run from the panel, while it runs and after.
            ShownLoader {
                objectName: "runStrip"
                shown: root.panelState.hasRun
                file: "RunStrip.qml"
                initial: ({panelState: root.panelState})
                Layout.fillWidth: true
                Layout.bottomMargin: visible ? 8 : 0
            }

            PermissionsCard {
                objectName: "permissionsCard"
                model: root.context.permissions
                Layout.fillWidth: true
                Layout.bottomMargin: visible ? 8 : 0
            }

            // The pages the panel doesn't open on are made the first time they show, and kept.
            ShownLoader {
                objectName: "quickCommands"
                shown: root.context.middlePage === "quickCommands"
                file: "QuickCommandList.qml"
                initial: ({objectName: "quickCommandList", context: root.context})
                Layout.fillWidth: true
            }

            ShownLoader {
                objectName: "history"
                shown: root.context.middlePage === "history"
                file: "HistoryPage.qml"
                initial: ({objectName: "historyView", context: root.context})
                Layout.fillWidth: true
            }

            Loader {
                objectName: "automations"
                active: root.context.middlePage === "automations"
                visible: active
                source: active ? root.context.automationsPage : ""
                onLoaded: {
                    item.chat = root.chat
                    item.panelState = root.panelState
                }
                Layout.fillWidth: true
            }

            // The conversation: "Open in big window" over the thread.
            ShownLoader {
                id: conversationPage
                objectName: "conversation"
                shown: root.context.middlePage === "conversation"
                file: "ConversationPage.qml"
                initial: ({context: root.context})
                Layout.fillWidth: true
            }

            // The empty conversation: actions on a selection, the hidden-icon notice, suggestions.
            ColumnLayout {
                objectName: "empty"
                visible: root.context.middlePage === "empty"
                spacing: 0
                Layout.fillWidth: true

                ShownLoader {
                    objectName: "quickActions"
                    shown: root.chat.hasSelection
                    file: "QuickActions.qml"
                    initial: ({chat: root.chat})
                    Layout.fillWidth: true
                    Layout.bottomMargin: visible ? 6 : 0
                }
                ShownLoader {
                    objectName: "iconHiddenNotice"
                    shown: root.panelState.iconHidden
                    file: "IconHiddenNotice.qml"
                    Layout.fillWidth: true
                    onLoaded: {
                        item.shortcut = Qt.binding(() => root.panelState.shortcutText)
                        item.dismiss.connect(root.context.dismissIconNotice)
                    }
                }
                Suggestions {
                    objectName: "suggestions"
                    context: root.context
                    Layout.fillWidth: true
                }
            }
        }

    }

    // The footer keeps to the panel's bottom edge.
    ColumnLayout {
        id: bottom
        width: parent.width
        anchors.bottom: parent.bottom
        spacing: 0

        Divider { Layout.fillWidth: true }

        Footer {
            objectName: "footer"
            context: root.context
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 8
            Layout.bottomMargin: 8
        }
    }
}
