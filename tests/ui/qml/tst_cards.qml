import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 600
    height: 900

    Component { id: listCard; ListCardView { width: 440 } }
    Component { id: planCard; PlanCardView { width: 440 } }
    Component { id: archived; ArchivedRow { width: 300; symbol: "archivebox.fill"; title: "Chat saved" } }

    TestCase {
        id: test
        name: "ListAndPlanCards"
        when: windowShown

        function sameColour(actual, expected, message) {
            const a = Qt.color(actual), e = Qt.color(expected)
            verify(Math.abs(a.r - e.r) < 0.01 && Math.abs(a.g - e.g) < 0.01 && Math.abs(a.b - e.b) < 0.01
                   && Math.abs(a.a - e.a) < 0.01, (message || "") + " " + a + " != " + e)
        }

        function rows(count) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push({ id: "r" + i, title: "Row " + i, subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#0EA5E9" } })
            return list
        }

        function visibleRows(card) {
            const column = findChild(card, "rows")
            let n = 0
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].visible && column.children[i].row !== undefined)
                    ++n
            return n
        }

        function init() {
            testHooks.clearLinks()
        }

        function test_emptyListShowsOnlyItsHeader() {
            const c = createTemporaryObject(listCard, scene, { card: { title: "Nothing", subtitle: "", symbol: "tray", rows: [] } })
            verify(!findChild(c, "rows").visible)
            verify(!findChild(c, "toggle").visible)
            verify(!findChild(c, "subtitle").visible)
            compare(findChild(c, "title").text, "Nothing")
        }

        function test_collapsesAndExpands() {
            const c = createTemporaryObject(listCard, scene, { collapsed: 8, card: { title: "Files", subtitle: "12 found", symbol: "folder", rows: rows(12) } })
            compare(visibleRows(c), 8)
            const toggle = findChild(c, "toggle")
            verify(toggle.visible)
            compare(toggle.text, "Show 4 more")
            mouseClick(toggle)
            compare(visibleRows(c), 12)
            compare(toggle.text, "Show fewer")
            mouseClick(toggle)
            compare(visibleRows(c), 8)
            compare(toggle.Accessible.name, "Show 4 more")
            // The keyboard flips it too.
            toggle.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(visibleRows(c), 12)
        }

        function test_noToggleWhenEverythingFits() {
            const c = createTemporaryObject(listCard, scene, { collapsed: 8, card: { title: "Files", symbol: "folder", rows: rows(8) } })
            compare(visibleRows(c), 8)
            verify(!findChild(c, "toggle").visible)
        }

        function test_rowLinks() {
            const doc = testHooks.makeFile("notes.txt", "hello")
            const c = createTemporaryObject(listCard, scene, { card: { title: "Links", symbol: "link", rows: [
                { id: "a", title: "Plain", subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#000000" } },
                { id: "b", title: "Page", subtitle: "example", trailing: "Fri", icon: { kind: "symbol", name: "safari", tint: "#0EA5E9" }, open: "https://example.com/page" },
                { id: "c", title: "Notes", subtitle: "", trailing: "", icon: { kind: "file", path: doc }, open: doc },
                { id: "d", title: "Refused", subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#000000" }, open: "smb://server/share" }
            ] } })
            const column = findChild(c, "rows")
            const plain = column.children[0], page = column.children[1], notes = column.children[2], refused = column.children[3]

            // No link: no button, and a double click does nothing.
            verify(!findChild(plain, "openButton").visible)
            verify(!findChild(plain, "trailing").visible)
            verify(!findChild(plain, "subtitle").visible)
            mouseDoubleClickSequence(plain, 40, 10)
            compare(testHooks.openedLinks.length, 0)
            // Nor does it light up under the pointer as if it could be opened.
            mouseMove(plain, 40, 10)
            tryCompare(plain, "hovering", true)
            sameColour(plain.color, Theme.softFill)

            // A link: the button is faint until the pointer is over the row.
            const open = findChild(page, "openButton")
            verify(open.visible)
            compare(open.opacity, 0.45)
            mouseMove(page, 40, 10)
            tryCompare(page, "hovering", true)
            compare(open.opacity, 1)
            sameColour(page.color, Theme.hoverFill)
            compare(open.Accessible.name, "Open")
            mouseClick(open)
            compare(testHooks.openedLinks, ["https://example.com/page"])

            mouseDoubleClickSequence(notes, 60, 10)
            compare(testHooks.openedLinks.length, 2)
            compare(testHooks.openedLinks[1], "file://" + doc)

            // A link the kit refuses opens nothing.
            mouseClick(findChild(refused, "openButton"))
            compare(testHooks.openedLinks.length, 2)
        }

        function test_healthLinkOpensTheDashboard() {
            verify(Links.open("mivan:health"))
            compare(testHooks.healthShown, 1)
            verify(!Links.open("vscode://file/etc/passwd"))
        }

        function test_planWithoutSteps() {
            const p = createTemporaryObject(planCard, scene, { plan: { title: "Empty", steps: [] } })
            compare(findChild(p, "progress").text, "0 of 0")
            compare(findChild(p, "steps").count, 0)
        }

        function test_planStepLooks() {
            const p = createTemporaryObject(planCard, scene, { plan: { title: "Tidy", steps: [
                { title: "Find", status: "done" }, { title: "Move", status: "running" },
                { title: "Empty", status: "skipped" }, { title: "Rename", status: "failed" }, { title: "Report", status: "pending" }
            ] } })
            compare(findChild(p, "progress").text, "1 of 5")
            const done = findChild(p, "step0"), running = findChild(p, "step1"), skipped = findChild(p, "step2")
            const failed = findChild(p, "step3"), pending = findChild(p, "step4")
            sameColour(findChild(done, "mark").color, Theme.green)
            verify(findChild(running, "spinner").visible)
            verify(!findChild(running, "mark").visible)
            compare(findChild(running, "stepTitle").font.weight, Font.DemiBold)
            verify(findChild(skipped, "stepTitle").font.strikeout)
            sameColour(findChild(skipped, "stepTitle").color, Theme.ink)
            sameColour(findChild(failed, "mark").color, Theme.red)
            sameColour(findChild(pending, "mark").color, Theme.inkSoft)
            sameColour(findChild(done, "stepTitle").color, Theme.primary)
        }

        function test_planFollowsChanges() {
            const p = createTemporaryObject(planCard, scene, { plan: { title: "Live", steps: [{ title: "One", status: "running" }] } })
            p.plan = { title: "Live", steps: [{ title: "One", status: "done" }, { title: "Two", status: "pending" }] }
            compare(findChild(p, "progress").text, "1 of 2")
            compare(findChild(p, "steps").count, 2)
        }

        // Every text a card cuts short shows whole under the pointer.
        function test_cutTextsShowWholeUnderThePointer() {
            const longText = "A title far too long to fit in the card it belongs to, however wide the panel is made, with more words "
                + "and then some more words after those, so that it is cut even on two lines"
            const cases = [
                { card: createTemporaryObject(listCard, scene, { card: { title: longText, subtitle: "3 found", symbol: "folder", rows: [] } }),
                  name: "title" },
                { card: createTemporaryObject(listCard, scene, { card: { title: "Files", subtitle: "", symbol: "folder",
                      rows: [{ id: "a", title: longText, subtitle: "", trailing: "", icon: { kind: "symbol", name: "doc", tint: "#0EA5E9" } }] } }),
                  name: "rows", inner: "title" },
                { card: createTemporaryObject(planCard, scene, { plan: { title: longText, steps: [] } }), name: "title" },
                { card: createTemporaryObject(archived, scene, { detail: longText }), name: "detail" },
            ]
            for (const c of cases) {
                let text = findChild(c.card, c.name)
                if (c.inner)
                    text = findChild(text, c.inner)
                verify(text.truncated, c.name)
                mouseMove(text, 4, 4)
                tryVerify(() => {
                    const tip = findChild(text, "cutTextTip")
                    return tip !== null && tip.visible && tip.text === text.text
                }, 3000, c.name)
                c.card.destroy()
            }
        }

        function test_archivedRowDetail() {
            const r = createTemporaryObject(archived, scene, { detail: "" })
            verify(!findChild(r, "detail").visible)
            r.detail = "Trip to Lisbon"
            verify(findChild(r, "detail").visible)
            compare(findChild(r, "detail").text, "· Trip to Lisbon")
        }
    }
}
