import QtQuick
import Mivel.Ui
import Mivel.SideChat

// The side chat over a window's content: the edge tab at the leading edge while the side chat
// is closed, the drawer while it is open. Lay it over the whole content below the window's
// top bar (the dashboard insets it 52 points from the top), with a SideChatScrim over the page
// area under it and SideChatKeys in the window:
//
//     SideChatScrim { anchors.fill: pages; side: sideChat }
//     SideChatLayer { anchors.fill: parent; anchors.topMargin: 52; section: "health"; side: sideChat }
//     SideChatKeys { side: sideChat }
//
// The drawer comes in from the leading edge, growing from 0.96 and fading in, and leaves the
// same way without the scale, on the drawer's spring. It is made when it opens and dropped once
// it has left, so its view state starts afresh every time.
Item {
    id: root

    // The dashboard section in view ("today" when none is chosen).
    property string section: "today"
    property QtObject side

    readonly property bool open: side !== null && side.open
    readonly property var spring: Motion.spring(SideChatLook.drawerResponse, SideChatLook.drawerDamping)
    readonly property bool still: Design.still
    readonly property alias drawer: drawerLoader.item

    // 0 closed, 1 open; the drawer's place, fade and (coming in) scale follow it.
    property real shown: open ? 1 : 0
    property bool entering: open
    onOpenChanged: entering = open
    Behavior on shown {
        enabled: !root.still
        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
    }

    SideChatEdge {
        id: edge
        objectName: "sideChatEdge"
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        side: root.side
        section: root.section
        opacity: 1 - Math.min(1, Math.max(0, root.shown))
        visible: opacity > 0
        enabled: !root.open
    }

    Loader {
        id: drawerLoader
        objectName: "sideChatDrawerLoader"
        readonly property real restX: 14
        active: root.open || root.shown > 0.001
        x: restX - (1 - root.shown) * (width + restX)
        y: 12
        width: 420
        height: Math.max(0, root.height - 24)
        opacity: Math.min(1, Math.max(0, root.shown))
        transformOrigin: Item.Left
        scale: root.entering ? 0.96 + 0.04 * Math.min(1, root.shown) : 1
        sourceComponent: SideChatDrawer {
            objectName: "sideChatDrawer"
            section: root.section
            side: root.side
        }
    }
}
