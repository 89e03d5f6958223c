import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 1300
    height: 900

    Component {
        id: layout
        BentoLayout {
            rowHeight: 200
            wide: Rectangle { objectName: "wideTile"; width: 50; height: 500 }
            side: Item {}
            a: Item {}
            b: Item {}
            c: Item {}
        }
    }
    Component { id: bar; FloatingBar {} }
    // As the pages place it: centred in the page's width.
    Component {
        id: centredBar
        Item {
            width: 900
            height: 60
            property alias bar: inner
            FloatingBar { id: inner; anchors.horizontalCenter: parent.horizontalCenter }
        }
    }
    Component {
        id: scroller
        BentoScroll {
            width: 200
            height: 100
            Repeater { model: 10; Rectangle { width: 200; height: 30 } }
        }
    }
    Component { id: shortScroller; BentoScroll { width: 200; height: 100; Rectangle { width: 200; height: 30 } } }
    Component { id: flatPage; Item { Design.flat: true } }
    Component { id: row; BentoRow { symbol: "pills.fill"; title: "Vitamin D" } }
    Component {
        id: longRow
        BentoRow {
            symbol: "figure.run"
            title: "Traditional strength training with a long warm-up and stretching"
            detail: "Yesterday evening, in the gym on the corner of the high street"
            trailing: Text { objectName: "trailingFigure"; text: "1 h 20"; font.pixelSize: 13 }
        }
    }

    TestCase {
        id: test
        name: "BentoKit"
        when: windowShown

        function test_columnsFollowTheWidth() {
            const l = createTemporaryObject(layout, scene, { width: 1196 })
            compare(l.columnWidth, 388)
            compare(findChild(l, "sideCell").width, 388)
            compare(findChild(l, "cellA").width, 388)
            compare(findChild(l, "wideCell").width, 792)
            l.width = 932
            compare(l.columnWidth, 300)
            compare(findChild(l, "wideCell").width, 616)
            l.width = 800
            compare(l.columnWidth, 300)
            // Rows lay out on the next pass.
            tryCompare(findChild(l, "secondRow"), "width", 932)
            verify(findChild(l, "secondRow").width > l.width)
        }

        function test_rowsKeepTheirHeight() {
            const l = createTemporaryObject(layout, scene, { width: 1196 })
            compare(findChild(l, "firstRow").height, 200)
            compare(findChild(l, "secondRow").height, 200)
            // A tall tile sits at the top centre of its cell and doesn't grow the row.
            const tile = findChild(l, "wideTile")
            compare(tile.y, 0)
            compare(tile.x, (792 - 50) / 2)
        }

        function test_floatingBarNeedsTwoItems() {
            verify(!createTemporaryObject(bar, scene, { items: [] }).visible)
            verify(!createTemporaryObject(bar, scene, { items: [{ value: 1, title: "One" }] }).visible)
            const two = createTemporaryObject(bar, scene, { items: [{ value: 1, title: "One" }, { value: 2, title: "Two" }] })
            verify(two.visible)
            verify(findChild(two, "segment0") !== null)
            verify(findChild(two, "segment1") !== null)
        }

        // A double click on a tab, and a click on each tab in turn, leave every tab where it
        // was: the chosen tab's bold label doesn't widen it and push the others along.
        function test_floatingBarTabsStayUnderThePointer_data() {
            return [
                { tag: "computer", items: [{ value: "now", title: "Now" }, { value: "power", title: "Power & ports" }, { value: "history", title: "History" }] },
                { tag: "home", items: [{ value: "rooms", title: "Rooms" }, { value: "bills", title: "Bills" }, { value: "upkeep", title: "Upkeep" }] },
                { tag: "work", items: [{ value: "today", title: "Today 3" }, { value: "agents", title: "Agents · 2 waiting" }, { value: "code", title: "Code" },
                                       { value: "focus", title: "Focus" }, { value: "connectors", title: "Connectors" }] },
            ]
        }
        function test_floatingBarTabsStayUnderThePointer(data) {
            const holder = createTemporaryObject(centredBar, scene)
            const b = holder.bar
            b.items = data.items
            b.selection = data.items[0].value
            const edges = () => data.items.map((_, i) => {
                const s = findChild(b, "segment" + i)
                const at = s.mapToItem(scene, 0, 0)
                return Math.round(at.x * 100) + ":" + Math.round(s.width * 100)
            })
            // laid out: each tab after the one before it
            tryVerify(() => {
                const last = findChild(b, "segment" + (data.items.length - 1))
                return last !== null && last.x > findChild(b, "segment0").x
            })
            const before = edges().join(" ")
            for (let i = data.items.length - 1; i >= 0; --i) {
                const s = findChild(b, "segment" + i)
                mouseDoubleClickSequence(s)
                compare(b.selection, data.items[i].value)
                wait(50)
                compare(edges().join(" "), before, "after a double click on " + data.items[i].title)
            }
        }

        function test_floatingBarSelection() {
            const b = createTemporaryObject(bar, scene, {
                items: [{ value: "a", title: "Today" }, { value: "b", title: "A much longer segment title" }],
                selection: "none" })
            // A selection matching no item leaves every segment unselected.
            verify(!findChild(b, "segment0").selected)
            verify(!findChild(b, "segment1").selected)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'activated' }", scene)
            spy.target = b
            mouseClick(findChild(b, "segment1"))
            compare(b.selection, "b")
            verify(findChild(b, "segment1").selected)
            // Clicking the selected segment sets it again.
            mouseClick(findChild(b, "segment1"))
            compare(spy.count, 2)
            compare(b.selection, "b")
            // Long titles are never cut.
            const label = findChild(b, "segment1").contentItem
            compare(label.truncated, false)
            compare(findChild(b, "segment1").width, label.implicitWidth + 36)
            compare(findChild(b, "segment1").height, 36)
        }

        function test_floatingBarByKeyboard() {
            const b = createTemporaryObject(bar, scene, { items: [{ value: 1, title: "One" }, { value: 2, title: "Two" }], selection: 1 })
            findChild(b, "segment1").forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(b.selection, 2)
        }

        function test_scrollerScrollsOnlyWhenThereIsMore() {
            verify(createTemporaryObject(scroller, scene).scrollable)
            verify(!createTemporaryObject(shortScroller, scene).scrollable)
            // Inside a flat page: cut, not scrolled.
            const page = createTemporaryObject(flatPage, scene)
            const flat = scroller.createObject(page)
            verify(flat.flat)
            verify(!flat.scrollable)
            verify(flat.clip)
            flat.destroy()
        }

        // A title or detail longer than the row is cut before the trailing view, whole under
        // the pointer, and nothing is drawn past the row's end.
        function test_aLongTitleIsCutBeforeWhatTrails() {
            const r = createTemporaryObject(longRow, scene, { width: 240 })
            waitForRendering(r)
            const trailing = findChild(r, "trailingFigure")
            const trailingLeft = trailing.mapToItem(r, 0, 0).x
            verify(trailing.mapToItem(r, trailing.width, 0).x <= r.width + 0.5, "the trailing view is in the row")
            for (const name of ["title", "detail"]) {
                const text = findChild(r, name)
                const right = text.mapToItem(r, text.width, 0).x
                verify(right <= trailingLeft - 6 + 0.5, name + " ends at " + right + ", the trailing view starts at " + trailingLeft)
                verify(text.truncated, name + " is cut")
            }
        }

        function test_rowWithoutDetailShowsTheTitleAlone() {
            const r = createTemporaryObject(row, scene, { width: 300 })
            verify(!findChild(r, "detail").visible)
            compare(r.Accessible.name, "Vitamin D")
            r.detail = "Every morning"
            verify(findChild(r, "detail").visible)
        }
    }
}
