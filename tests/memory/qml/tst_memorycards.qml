import QtQuick
import QtTest
import Mivel.Memory

Item {
    id: scene
    width: 600
    height: 1200

    Component { id: hitsCard; MemoryHitsCard { width: 440 } }
    Component { id: timelineCard; TimelineCard { width: 440 } }

    TestCase {
        name: "MemoryCards"
        when: windowShown

        function rowsOf(card) {
            const column = findChild(card, "rows")
            const list = []
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].visible && (column.children[i].hit !== undefined || column.children[i].block !== undefined))
                    list.push(column.children[i])
            return list
        }

        function init() { cards.clear() }

        function test_emptyHitsShowOnlyTheHeader() {
            const card = createTemporaryObject(hitsCard, scene, { model: cards.hits("invoice", []) })
            compare(findChild(card, "headerText").text, "Nothing in memory for “invoice”")
            verify(!findChild(card, "rows").visible)
        }

        function test_everyHitGetsARowThatOpensIt() {
            const hits = []
            for (let i = 0; i < 12; ++i)
                hits.push({ title: i === 0 ? "" : "Window " + i, app: "Slack", bundleID: "slack", snippet: "the «budget» " + i })
            const card = createTemporaryObject(hitsCard, scene, { model: cards.hits("budget", hits) })
            compare(findChild(card, "headerText").text, "12 memories for “budget”")
            const rows = rowsOf(card)
            compare(rows.length, 12)
            compare(findChild(rows[0], "title").text, "Slack")
            compare(findChild(rows[0], "snippet").text, "the <b>budget</b> 0")
            compare(findChild(rows[0], "source").text, "Seen in Slack")
            mouseClick(findChild(rows[2], "open"))
            compare(cards.opened, ["hit:the «budget» 2"])
            mouseDoubleClickSequence(rows[3], 40, 10)
            compare(cards.opened.length, 2)
        }

        // The loader a cut text declares for its tooltip; null when it has none.
        function cutTip(text) {
            for (let i = 0; i < text.children.length; ++i)
                if (text.children[i].cut !== undefined)
                    return text.children[i]
            return null
        }

        // A long query, window title and document path are cut with "…" in a narrow card and
        // show whole in a tooltip.
        function test_cutTextsShowWholeInATip() {
            const query = "quarterly budget review for the northern region offices and the warehouse"
            const path = "/home/ana/Documents/Finance/Budgets/2026/Quarterly reviews/northern-region-final-v3.ods"
            const card = createTemporaryObject(hitsCard, scene, {
                width: 260,
                model: cards.hits(query, [{ title: "Budget review — " + query, app: "LibreOffice Calc",
                                           bundleID: "calc", snippet: "the «budget»", document: path }]) })
            const row = rowsOf(card)[0]
            for (const text of [findChild(card, "headerText"), findChild(row, "title"), findChild(row, "source")]) {
                tryVerify(() => text.truncated, 2000, text.objectName + " is cut")
                const tip = cutTip(text)
                verify(tip !== null, text.objectName + " has a tooltip")
                tryVerify(() => tip.active, 2000, text.objectName)
                compare(tip.text, text.text, text.objectName)
            }
        }

        function test_aLongTimelineFoldsAndUnfolds() {
            const actives = [100, 50, 300, 50, 10, 200, 70, 90, 60, 50, 400]
            const card = createTemporaryObject(timelineCard, scene, { model: cards.timeline("Today", actives) })
            compare(findChild(card, "title").text, "Today")
            compare(rowsOf(card).length, 8)
            const more = findChild(card, "showMore")
            verify(more.visible)
            compare(more.text, "Show 3 more")
            mouseClick(more)
            compare(rowsOf(card).length, 11)
            compare(more.text, "Show fewer")
            mouseClick(more)
            compare(rowsOf(card).length, 8)
            const apps = findChild(card, "topApps")
            verify(apps.visible)
        }

        function test_barsAreProportionalAndNeverThin() {
            const card = createTemporaryObject(timelineCard, scene, { model: cards.timeline("Today", [400, 1, 200]) })
            verify(!findChild(card, "showMore").visible)
            const rows = rowsOf(card)
            compare(rows.length, 3)
            waitForRendering(card)
            const longest = findChild(rows[0], "bar")
            verify(longest.width > 100)
            compare(findChild(rows[1], "bar").width, 4)
            fuzzyCompare(findChild(rows[2], "bar").width, longest.width / 2, 0.5)
            compare(findChild(rows[0], "duration").text, "6m")
            mouseClick(findChild(rows[2], "reopen"))
            compare(cards.opened, ["block:App 2"])
        }

        function test_aTimelineWithoutBlocksShowsItsHeaderAlone() {
            const card = createTemporaryObject(timelineCard, scene, { model: cards.timeline("Yesterday", []) })
            verify(!findChild(card, "rows").visible)
            verify(!findChild(card, "topApps").visible)
            verify(!findChild(card, "showMore").visible)
        }
    }
}
