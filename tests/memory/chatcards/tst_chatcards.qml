import QtQuick
import QtTest
import Mivel.Panel

// A memory card in an answer: the memory's own view where the app registered it, the one-line
// summary where nothing (or nothing that loads) is registered.
Item {
    id: scene
    width: 600
    height: 1400

    Component { id: itemView; ItemView { width: 460 } }

    TestCase {
        name: "MemoryCardsInAnswers"
        when: windowShown

        function init() {
            fixtures.clearOpened()
            fixtures.registerMemoryCards()
        }
        function cleanup() { fixtures.registerMemoryCards() }

        function show(item) {
            const view = createTemporaryObject(itemView, scene, {
                context: fixtures.context(), itemKind: item.kind, itemIdentity: item.itemId, itemValue: item.value })
            verify(view)
            tryCompare(view, "status", Loader.Ready)
            waitForRendering(view)
            return view
        }

        function hitRows(view) {
            const column = findChild(view, "rows")
            const rows = []
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].hit !== undefined)
                    rows.push(column.children[i])
            return rows
        }

        function test_hitsShowInTheMemorysOwnCard() {
            const view = show(fixtures.memoryHits("budget", [
                { title: "Q3 budget.ods", app: "LibreOffice Calc", bundleID: "libreoffice-calc",
                  snippet: "the «budget» for Q3", kind: "file", document: "~/Q3 budget.ods" },
                { title: "", app: "Firefox", bundleID: "firefox", snippet: "travel «budget»",
                  kind: "screen", url: "https://wiki.example/travel" },
            ]))
            compare(findChild(view, "summaryCard"), null)
            compare(findChild(view, "headerText").text, "2 memories for “budget”")
            const rows = hitRows(view)
            compare(rows.length, 2)
            compare(findChild(rows[0], "title").text, "Q3 budget.ods")
            compare(findChild(rows[0], "snippet").text, "the <b>budget</b> for Q3")
            compare(findChild(rows[0], "source").text, "~/Q3 budget.ods")
            verify(findChild(rows[0], "when").text.length > 0)
            compare(findChild(rows[1], "title").text, "Firefox")
            compare(findChild(rows[1], "source").text, "wiki.example")
            // The card reaches the same height as its content: nothing hides the rows.
            verify(view.height >= findChild(view, "rows").height + findChild(view, "header").height)
        }

        function test_openingAHitOpensWhatItPointsTo() {
            const view = show(fixtures.memoryHits("travel", [
                { title: "Travel", app: "Firefox", bundleID: "firefox", snippet: "«travel»", url: "https://wiki.example/travel" },
                { title: "Notes", app: "Firefox", bundleID: "firefox", snippet: "«travel»", kind: "session", sessionID: 7 },
            ]))
            const rows = hitRows(view)
            mouseClick(findChild(rows[0], "open"))
            tryVerify(() => fixtures.opened().length === 1)
            compare(fixtures.opened(), ["url:https://wiki.example/travel"])
            // Nothing but a recorded session: the session's page, looked up in the memory.
            fixtures.clearOpened()
            mouseDoubleClickSequence(rows[1], 60, 10)
            tryVerify(() => fixtures.opened().length === 1)
            compare(fixtures.opened(), ["url:https://docs.example/7"])
        }

        function test_aTimelineShowsFoldedWithItsOwnRows() {
            const view = show(fixtures.timeline("Your morning", [100, 50, 300, 50, 10, 200, 70, 90, 60, 50, 400]))
            compare(findChild(view, "summaryCard"), null)
            compare(findChild(view, "title").text, "Your morning")
            compare(findChild(view, "showMore").text, "Show 3 more")
            const column = findChild(view, "rows")
            let reopen = null
            let shown = 0
            for (let i = 0; i < column.children.length; ++i) {
                if (column.children[i].block === undefined)
                    continue
                ++shown
                if (column.children[i].block.title === "App 2")
                    reopen = findChild(column.children[i], "reopen")
            }
            compare(shown, 8)
            mouseClick(reopen)
            compare(fixtures.opened(), ["url:https://example.org/2"])
        }

        function test_withoutARegisteredViewTheSummaryStands() {
            fixtures.unregisterAll()
            const hits = show(fixtures.memoryHits("budget", [{ title: "Budget", app: "Files", snippet: "«budget»" }]))
            verify(findChild(hits, "summaryCard"))
            compare(findChild(hits, "headerText"), null)
            const timeline = show(fixtures.timeline("Today", [60]))
            verify(findChild(timeline, "summaryCard"))
            compare(findChild(timeline, "showMore"), null)
        }

        function test_aViewThatDoesntLoadLeavesTheSummary() {
            fixtures.registerView("memoryHits", "qrc:/qt/qml/Mivel/Memory/NoSuchCard.qml")
            ignoreWarning(/the memoryHits card's view doesn't load/)
            const view = show(fixtures.memoryHits("budget", [{ title: "Budget", app: "Files", snippet: "«budget»" }]))
            verify(findChild(view, "summaryCard"))
        }

        function test_theEngineIsReadiedOnceForItsViews() {
            fixtures.registerCountingSetups()
            // Registered while this engine already draws items: readied at once, and only once.
            compare(fixtures.setupRuns(), 1)
            show(fixtures.memoryHits("budget", [{ title: "Budget", app: "Files", snippet: "«budget»" }]))
            show(fixtures.memoryHits("travel", []))
            compare(fixtures.setupRuns(), 1)
        }

        function test_aViewRegisteredLaterReplacesTheSummary() {
            fixtures.unregisterAll()
            const view = show(fixtures.memoryHits("budget", [{ title: "Budget", app: "Files", snippet: "«budget»" }]))
            verify(findChild(view, "summaryCard"))
            fixtures.registerMemoryCards()
            tryVerify(() => findChild(view, "headerText") !== null)
            compare(findChild(view, "headerText").text, "1 memory for “budget”")
        }
    }
}
