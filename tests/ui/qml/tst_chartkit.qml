import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 700
    height: 500

    // Ten days of values from 1 to 10 ending on 10 March 2026, with a band and a median.
    function tenDays() {
        const points = []
        for (let i = 0; i < 10; ++i)
            points.push({ day: new Date(2026, 2, 1 + i), value: i + 1, average: i + 0.5 })
        return { points: points, band: { low: 3, high: 7 }, median: 5, standing: "better", domain: { low: 0, high: 11 } }
    }
    readonly property var range: ({ from: new Date(2026, 2, 1), to: new Date(2026, 2, 10) })

    Component { id: sparkline; Sparkline { width: 180; height: 54; color: "#E11D48"; days: scene.range; describe: function(v) { return v + " ms" } } }
    Component { id: bubble; ChartBubble { title: "Wed 5 Mar" } }
    Component { id: placed; Item { width: 300; height: 100; property alias at: at; ChartBubbleAt { id: at; chartWidth: 300; anchorY: 4; Rectangle { width: 150; height: 20 } } } }
    Component { id: stillPage; Item { width: 400; height: 200; Design.still: true } }
    Component { id: hiddenPage; Item { width: 400; height: 200; Design.pageOnScreen: false } }
    Component { id: sleepLegend; SleepLegend { stages: ["deep", "light", "rem"] } }

    TestCase {
        name: "ChartKit"
        when: windowShown

        function test_hoverPicksTheNearestDayAndShowsItsBubble() {
            const s = createTemporaryObject(sparkline, scene, { x: 20, y: 20, trend: scene.tenDays() })
            waitForRendering(s)
            // 3.4 days into a 9-day span lies nearest 4 March.
            mouseMove(s, 180 * 3.4 / 9, 20)
            tryVerify(function() { return s.selected !== null })
            compare(s.selected.getDate(), 4)
            verify(findChild(s, "rule").visible)
            const b = findChild(s, "bubble")
            verify(b.visible)
            compare(b.rows.length, 2)
            compare(b.rows[0].value, "4 ms")
            compare(b.rows[1].label, "7-day average")
            verify(findChild(s, "pickedDot").visible, "the picked day's dot replaces today's")
            verify(!findChild(s, "today").visible)
            mouseMove(scene, 690, 490)
            tryVerify(function() { return s.selected === null })
            verify(!findChild(s, "rule").visible)
            verify(findChild(s, "today").visible)
        }

        function test_aRowSparklineShowsTheRuleButNoBubble() {
            const s = createTemporaryObject(sparkline, scene, { x: 20, y: 100, height: 26, trend: scene.tenDays() })
            waitForRendering(s)
            mouseMove(s, 90, 10)
            tryVerify(function() { return s.selected !== null })
            verify(findChild(s, "rule").visible)
            verify(!findChild(s, "bubble").parent.visible)
        }

        function test_theSummaryReadsLatestUsualAndStanding() {
            const s = createTemporaryObject(sparkline, scene, { trend: scene.tenDays() })
            compare(s.summary, "latest 10 ms, usually 3 ms to 7 ms, better than usual")
            const empty = createTemporaryObject(sparkline, scene)
            compare(empty.summary, "usual")
            verify(!findChild(empty, "today").visible)
            verify(!findChild(empty, "band").visible)
            verify(!findChild(empty, "median").visible)
        }

        function test_theWipeWaitsForThePageAndIsAtOnceWhenStill() {
            const page = createTemporaryObject(stillPage, scene)
            const still = sparkline.createObject(page, { trend: scene.tenDays() })
            compare(findChild(still, "wipe").width, 180)
            still.destroy()
            const hidden = createTemporaryObject(hiddenPage, scene)
            const away = sparkline.createObject(hidden, { trend: scene.tenDays() })
            wait(300)
            compare(findChild(away, "wipe").width, 0, "not on screen: not drawn")
            hidden.Design.pageOnScreen = true
            tryCompare(findChild(away, "wipe"), "width", 180, 3000)
            hidden.Design.pageOnScreen = false
            compare(findChild(away, "wipe").width, 180, "drawn once for good")
            away.destroy()
        }

        function test_aBubbleIsAtLeast148WideAndARowWithoutColourHasNoSwatch() {
            const b = createTemporaryObject(bubble, scene, { rows: [] })
            compare(b.width, 148)
            const r = createTemporaryObject(bubble, scene, { rows: [{ color: null, label: "Weight", value: "72 kg" }] })
            waitForRendering(r)
            verify(!findChild(r, "swatch").visible)
            compare(findChild(r, "label").x, 0)
        }

        function test_aBubbleStaysInsideTheChart() {
            const p = createTemporaryObject(placed, scene)
            const holder = findChild(p.at, "holder")
            p.at.anchorX = 290
            compare(holder.x, 150)
            p.at.anchorX = 10
            compare(holder.x, 0)
            p.at.chartWidth = 100
            p.at.anchorX = 60
            compare(holder.x, 0, "wider than the chart: from its left edge")
        }

        function test_sleepStagesTwoToARow() {
            const l = createTemporaryObject(sleepLegend, scene)
            waitForRendering(l)
            const cells = []
            for (let i = 0; i < l.children.length; ++i)
                if (l.children[i].modelData !== undefined)
                    cells.push(l.children[i])
            compare(cells.length, 3)
            compare(cells[2].x, 0, "the third stage alone in the first column")
            verify(cells[2].y > cells[0].y)
            compare(cells[1].y, cells[0].y)
        }
    }
}
