import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Panel

// The conversation: one turn view per turn, oldest first. As tall as its content up to the
// panel's limit, then it scrolls; every change of the content's height scrolls to the bottom,
// so the newest output stays in view.
Item {
    id: root

    required property PanelContext context
    // Shown in the panel; the thread is measured anew each time it comes back.
    property bool active: true
    // The last measured height of the content; 0 until measured.
    property real contentHeight: 0

    onActiveChanged: {
        contentHeight = active ? flick.contentHeight : 0
        if (active)
            scrollToBottom()
    }
    readonly property alias flickable: flick

    // The height the rest of the panel leaves it on screen (the page sets it).
    property real room: 100000
    implicitHeight: Math.min(context.state.maxThreadHeight, Math.max(room, 80), contentHeight)

    Flickable {
        id: flick
        objectName: "threadFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: stack.height + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Component.onCompleted: root.context.threadViewport = flick
        Component.onDestruction: if (root.context.threadViewport === flick) root.context.threadViewport = null
        onContentHeightChanged: {
            root.contentHeight = contentHeight
            root.scrollToBottom()
        }
        onHeightChanged: root.scrollToBottom()
        // Row frames move with the scroll: the flight of trashed icons starts where they are;
        // and the answer views draw only what is near the visible part.
        onContentYChanged: {
            root.context.noteRowFrames()
            root.context.noteThreadMoved()
        }

        Column {
            id: stack
            x: 6
            y: 4
            width: flick.width - 12
            spacing: 10

            Repeater {
                model: root.active ? root.context.chat.turns : null
                TurnView {
                    required property var turn
                    context: root.context
                    turnObject: turn
                    width: stack.width
                }
            }
        }
    }

    function scrollToBottom() {
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        root.context.noteRowFrames()
        root.context.noteThreadMoved()
    }
}
