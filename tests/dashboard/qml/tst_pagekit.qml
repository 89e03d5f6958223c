import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Dashboard

Item {
    id: scene
    width: 800
    height: 600

    Component {
        id: scrollerPage
        Item {
            id: page
            property alias scroller: scroller
            width: 800
            height: 600
            SectionScroll {
                id: scroller
                anchors.fill: parent
                Rectangle { width: 100; height: 2000; color: "transparent" }
            }
        }
    }

    Component {
        id: reader
        Item {
            property var now: Design.now
            property bool onScreen: Design.pageOnScreen
            property bool flat: Design.flat
        }
    }

    Component { id: tabsMaker; PageTabs {} }
    Component {
        id: headerMaker
        PageHeader {
            property alias first: first
            property alias second: second
            HeaderAction { id: first; text: "Add statement"; symbol: "plus" }
            HeaderAction { id: second; text: "Refresh"; symbol: "arrow.clockwise" }
        }
    }
    Component { id: emptyMaker; EmptyCard {} }
    Component { id: loadingMaker; LoadingCard {} }
    Component { id: badgeMaker; GlossyBadge {} }
    Component {
        id: pictureMaker
        NotInPictures {
            content: Component { Rectangle { implicitWidth: 300; implicitHeight: 120; color: "transparent" } }
        }
    }

    TestCase {
        name: "PageKit"
        when: windowShown

        function test_environmentDefaults() {
            const item = createTemporaryObject(reader, scene)
            compare(item.now, undefined)
            verify(item.onScreen)
            verify(!item.flat)
        }

        function test_fixedMomentReachesOnlyItsPage() {
            const page = createTemporaryObject(reader, scene)
            const inside = createTemporaryObject(reader, page)
            const outside = createTemporaryObject(reader, scene)
            const moment = new Date(2026, 2, 14, 9, 30)
            page.Design.now = moment
            compare(inside.now.getTime(), moment.getTime())
            compare(outside.now, undefined)
            page.Design.now = undefined
            compare(inside.now, undefined)
        }

        function test_pageOnScreenTravelsDown() {
            const page = createTemporaryObject(reader, scene)
            const inside = createTemporaryObject(reader, page)
            page.Design.pageOnScreen = false
            verify(!inside.onScreen)
            page.Design.pageOnScreen = true
            verify(inside.onScreen)
        }

        function test_revealRules_data() {
            return [
                { tag: "on screen when first put up", onScreen: true, flat: false, revealed: true },
                { tag: "off screen, not seen", onScreen: false, flat: false, revealed: false },
                { tag: "flat", onScreen: false, flat: true, revealed: true },
            ]
        }

        function test_revealRules(data) {
            const holder = createTemporaryObject(reader, scene)
            holder.Design.pageOnScreen = data.onScreen
            holder.Design.flat = data.flat
            const page = createTemporaryObject(scrollerPage, holder)
            compare(page.scroller.shown, data.revealed)
            compare(page.scroller.scrolling, !data.flat)
        }

        function test_revealedWhenTurnedOnScreenAndStaysRevealed() {
            const holder = createTemporaryObject(reader, scene)
            holder.Design.pageOnScreen = false
            const page = createTemporaryObject(scrollerPage, holder)
            verify(!page.scroller.shown)
            holder.Design.pageOnScreen = true
            verify(page.scroller.shown)
            holder.Design.pageOnScreen = false
            verify(page.scroller.shown)
        }

        function test_revealedWhenSlidIntoAPager() {
            const pager = createTemporaryObject(flickMaker, scene)
            pager.Design.pageOnScreen = false
            const page = scrollerPage.createObject(pager.contentItem, { x: 800 })
            verify(!page.scroller.shown)
            pager.contentX = 200     // a quarter of it in view
            verify(!page.scroller.shown)
            pager.contentX = 400     // half of it
            verify(page.scroller.shown)
        }

        function test_columnIsCappedAndCentred() {
            const wide = createTemporaryObject(scrollerPage, scene, { width: 1600 })
            const column = wide.scroller.content[0].parent
            compare(column.width, 1260 - 64)
            compare(column.x, (1600 - 1260) / 2 + 32)
            compare(column.y, 4)
        }

        function test_tabsSelectByValueAndPosition() {
            const tabs = createTemporaryObject(tabsMaker, scene, {
                items: [{ value: "a", label: "Same" }, { value: "b", label: "Same" }],
                selection: "none"
            })
            const spy = createTemporaryObject(spyMaker, scene, { target: tabs, signalName: "picked" })
            waitForRendering(tabs)
            compare(tabs.selection, "none")
            mouseClick(tabs, tabs.width * 0.75, tabs.height / 2)
            compare(tabs.selection, "b")
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "b")
            mouseClick(tabs, tabs.width * 0.25, tabs.height / 2)
            compare(tabs.selection, "a")
        }

        function test_headerDropsLabelsWhenActionsDontFit() {
            const header = createTemporaryObject(headerMaker, scene, { width: 700, subtitle: "Money and documents" })
            const a = header.first
            const b = header.second
            verify(!header.iconOnly)
            verify(!a.iconOnly)
            header.width = 200
            verify(header.iconOnly)
            verify(a.iconOnly && b.iconOnly)
            tryVerify(() => a.implicitWidth < a.fullWidth - 20)
        }

        function test_emptyCardShowsAButtonOnlyWithAnAction() {
            const plain = createTemporaryObject(emptyMaker, scene, { width: 500, title: "Nothing yet", text: "Drop a statement" })
            const acting = createTemporaryObject(emptyMaker, scene, { width: 500, title: "Nothing yet", text: "Drop a statement", actionLabel: "Add" })
            verify(!plain.hasAction)
            verify(acting.implicitHeight > plain.implicitHeight)
        }

        // A loading card says what is on its way at 13.5: laid out at 14 and drawn scaled down,
        // the card holding the text as drawn.
        function test_loadingCardSaysItsTextAtItsSize() {
            const card = createTemporaryObject(loadingMaker, scene, { width: 500, text: "Looking for flights and trains\u2026" })
            const text = findChild(card, "loadingText")
            verify(text !== null)
            compare(text.text, "Looking for flights and trains\u2026")
            fuzzyCompare(text.label.font.pixelSize * text.label.scale, 13.5, 1e-6)
            verify(card.implicitHeight >= text.height + 36)
        }

        function test_notInPicturesTakesSixteenPointsWhenFlat() {
            const holder = createTemporaryObject(reader, scene)
            const picture = pictureMaker.createObject(holder)
            compare(picture.implicitWidth, 300)
            verify(picture.item !== null)
            holder.Design.flat = true
            compare(picture.implicitWidth, 16)
            compare(picture.implicitHeight, 16)
            compare(picture.item, null)
            holder.Design.flat = false
            compare(picture.implicitHeight, 120)
            picture.destroy()
        }

        function test_onlyLocalFilesAreDropped_data() {
            return [
                { tag: "file", urls: ["file:///home/u/statement.pdf"], paths: ["/home/u/statement.pdf"] },
                { tag: "web", urls: ["https://example.org/a.pdf"], paths: [] },
                { tag: "other host", urls: ["file://server/share/a.pdf"], paths: [] },
                { tag: "mixed, in order", urls: ["https://x.org/", "file:///a b.pdf", "file:///c.png"], paths: ["/a b.pdf", "/c.png"] },
                { tag: "escaped", urls: ["file:///tmp/%C3%A9t%C3%A9.pdf"], paths: ["/tmp/été.pdf"] },
                { tag: "not a link", urls: ["just text"], paths: [] },
            ]
        }

        function test_onlyLocalFilesAreDropped(data) {
            compare(PageKit.localFiles(data.urls), data.paths)
        }

        function test_glossyBadgeProportions() {
            const badge = createTemporaryObject(badgeMaker, scene, { size: 56, symbol: "tray", tint: PageKit.statusGreen })
            fuzzyCompare(badge.cornerRadius, 16.8, 1e-9)
            fuzzyCompare(badge.symbolSize, 23.52, 1e-9)
            compare(badge.glossSide, 53)
            compare(badge.implicitWidth, 56)
        }

        function test_statusColoursAndBlend() {
            compare(PageKit.statusGreen, Qt.color("#30D158"))
            compare(PageKit.statusAmber, Qt.color("#FF9F0A"))
            compare(PageKit.statusRed, Qt.color("#FF453A"))
            const half = PageKit.blend(Qt.color("#000000"), Qt.color("#FFFFFF"), 0.5)
            fuzzyCompare(half.r, 0.5, 0.01)
            compare(PageKit.blend(Qt.color("#102030"), Qt.color("#FFFFFF"), -3), Qt.color("#102030"))
            compare(PageKit.blend(Qt.color("#102030"), Qt.color("#FFFFFF"), 7), Qt.color("#FFFFFF"))
        }
    }

    Component { id: flickMaker; Flickable { width: 800; height: 600; contentWidth: 1600; contentHeight: 600 } }
    Component { id: spyMaker; SignalSpy {} }
}
