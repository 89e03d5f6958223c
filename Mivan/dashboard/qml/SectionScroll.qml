import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// A dashboard page's scroller: the page's blocks in one column (16 points apart, 32 points in
// from the sides, `topInset` at the top (4), `bottomInset` at the bottom (40)), at most 1260
// points wide and centred.
// `shown` turns true once, the first time the page is seen: when Design.pageOnScreen is true or
// when 40% of the scroller shows inside the scroll view around it (the dashboard's pager);
// blocks bind their entrance to it. It never turns back. Under Design.flat the column is laid
// out at once with no scroll view and `shown` is true from the start.
Item {
    id: root

    default property alias content: column.data
    readonly property bool flat: Design.flat
    readonly property bool onScreen: Design.pageOnScreen
    readonly property bool shown: flat || revealed
    readonly property alias contentY: flick.contentY
    readonly property bool scrolling: flick.visible

    property bool revealed: false
    property real topInset: 4
    property real bottomInset: 40
    // The part of the scroller inside the scroll view that holds it (1 when none does).
    readonly property real visibleFraction: {
        const outer = root.container
        if (!outer || root.width <= 0 || root.height <= 0)
            return 1
        // Read so that the fraction follows the outer view's scrolling.
        void outer.contentX
        void outer.contentY
        void root.x
        const at = root.mapToItem(outer, 0, 0)
        const w = Math.max(0, Math.min(at.x + root.width, outer.width) - Math.max(at.x, 0))
        const h = Math.max(0, Math.min(at.y + root.height, outer.height) - Math.max(at.y, 0))
        return (w * h) / (root.width * root.height)
    }
    property Item container: null

    implicitHeight: flat ? column.y + column.implicitHeight + bottomInset : 0

    // Scrolls, gently, just far enough that `item` (a block of the page or a part of one) shows
    // whole, 16 clear of the edges; its bottom edge wins when it is taller than the view.
    function bringIntoView(item) {
        if (flat || !item)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        let y = flick.contentY
        if (top - 16 < y)
            y = top - 16
        if (top + item.height + 16 > y + flick.height)
            y = top + item.height + 16 - flick.height
        y = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
        if (Math.abs(y - flick.contentY) < 0.5)
            return
        bringing.to = y
        bringing.restart()
    }

    function reveal() {
        if (!revealed && !flat)
            revealed = true
    }

    onOnScreenChanged: if (onScreen) reveal()
    onVisibleFractionChanged: if (visibleFraction >= 0.4 && container) reveal()
    Component.onCompleted: {
        // The nearest scroll view around the page (the pager), for the visibility reveal.
        for (let p = root.parent; p; p = p.parent) {
            if (p.contentX !== undefined && p.contentItem !== undefined) {
                container = p
                break
            }
        }
        if (onScreen)
            reveal()
    }

    Flickable {
        id: flick
        objectName: "pageFlick"
        anchors.fill: parent
        visible: !root.flat
        interactive: !root.flat
        clip: true
        contentWidth: width
        contentHeight: column.y + column.implicitHeight + root.bottomInset
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { objectName: "pageScrollBar"; policy: root.flat ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded }
        NumberAnimation on contentY {
            id: bringing
            running: false
            duration: 250
            easing.type: Easing.OutCubic
        }
    }

    Column {
        id: column
        objectName: "pageColumn"
        parent: root.flat ? root : flick.contentItem
        readonly property real span: Math.min(root.width, 1260)
        x: (root.width - span) / 2 + 32
        y: root.topInset
        width: Math.max(0, span - 64)
        spacing: 16
    }
}
