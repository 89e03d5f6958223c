import QtQuick
import QtTest
import QtQuick.Controls
import Mivel.Ui
import Mivel.SideChat

// The side chat as a window lays it: the edge tab while closed, the drawer while open, the
// scrim over the page, and the window's keys.
Item {
    id: host
    width: 1000
    height: 760
    Design.still: true

    property QtObject side: fixtures.makeSide()

    property int pageClicks: 0
    Item {
        id: pages
        anchors.fill: parent
        anchors.topMargin: 52
        MouseArea {
            anchors.fill: parent
            onClicked: host.pageClicks += 1
        }
    }
    SideChatScrim {
        id: scrim
        anchors.fill: pages
        side: host.side
    }
    SideChatLayer {
        id: layer
        anchors.fill: parent
        anchors.topMargin: 52
        section: "trips"
        side: host.side
    }
    SideChatKeys {
        side: host.side
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "SideChatLayer"
        when: windowShown

        // The kit's plain-text tooltip an item declares, or null.
        function plainTip(item) {
            for (let i = 0; i < item.data.length; ++i) {
                if (String(item.data[i]).startsWith("PlainToolTip"))
                    return item.data[i]
            }
            return null
        }

        function init() {
            host.side.close()
            tryCompare(layer, "drawer", null)
        }

        function test_closedShowsTheEdgeTabOnly() {
            const edge = find(layer, "sideChatEdge")
            verify(edge.visible)
            compare(edge.width, 16)
            compare(edge.height, 180)
            compare(find(edge, "edgeTab").width, 6)
            compare(find(edge, "edgeTab").height, 160)
            // Vertically centred in the area below the inset, at the leading edge.
            const at = edge.mapToItem(host, 0, 0)
            compare(at.x, 0)
            compare(at.y, 52 + (760 - 52 - 180) / 2)
            compare(scrim.opacity, 0)
            verify(!layer.drawer)
        }

        function test_theTabGrowsUnderThePointer() {
            const edge = find(layer, "sideChatEdge")
            mouseMove(edge, 8, 90)
            tryCompare(edge, "pointer", true)
            compare(edge.width, 46)
            compare(edge.height, 220)
            compare(find(edge, "edgeTab").width, 38)
            compare(find(edge, "edgeTitle").text, "Ask about Trips")
            compare(find(edge, "edgeKey").text, "Ctrl+J")
            compare(edge.Accessible.name, "Ask about Trips")
            const tip = plainTip(edge)
            verify(tip, "the tab has a tooltip")
            tryVerify(() => tip.visible)
            compare(tip.text, "Ask about Trips (Ctrl+J)")
            compare(tip.contentItem.textFormat, Text.PlainText)
            verify(find(edge, "edgeLabel").visible)
            mouseMove(host, 600, 400)
            tryCompare(edge, "pointer", false)
        }

        function test_aClickOnTheTabOpensTheDrawer() {
            const edge = find(layer, "sideChatEdge")
            mouseClick(edge, 8, 90)
            verify(host.side.open)
            tryVerify(() => layer.drawer !== null)
            verify(!edge.visible)
            compare(layer.drawer.width, 420)
            compare(layer.drawer.height, 760 - 52 - 24)
            const at = layer.drawer.mapToItem(host, 0, 0)
            compare(at.x, 14)
            compare(at.y, 52 + 12)
            compare(scrim.opacity, 0.3)
        }

        function test_theScrimTakesClicksOnlyWhileOpen() {
            host.pageClicks = 0
            mouseClick(pages, 800, 300)
            compare(host.pageClicks, 1)
            host.side.show()
            mouseClick(pages, 800, 300)
            compare(host.pageClicks, 1)
        }

        function test_aClickOnTheScrimCloses() {
            host.side.show()
            tryVerify(() => layer.drawer !== null)
            mouseClick(scrim, 800, 300)
            verify(!host.side.open)
            tryCompare(layer, "drawer", null)
        }

        function test_theWindowsKeys() {
            keyClick(Qt.Key_J, Qt.ControlModifier)
            verify(host.side.open)
            tryVerify(() => layer.drawer !== null)
            keyClick(Qt.Key_Escape)
            verify(!host.side.open)
            keyClick(Qt.Key_J, Qt.ControlModifier)
            verify(host.side.open)
            keyClick(Qt.Key_J, Qt.ControlModifier)
            verify(!host.side.open)
        }

        function test_closingDropsTheDrawersViewState() {
            host.side.show()
            tryVerify(() => layer.drawer !== null)
            const first = layer.drawer
            host.side.close()
            tryCompare(layer, "drawer", null)
            host.side.show()
            tryVerify(() => layer.drawer !== null)
            verify(layer.drawer !== first)
            compare(layer.drawer.model.answers, 0)
        }
    }
}
