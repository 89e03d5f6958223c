import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 700
    height: 500

    Component { id: column; GlassColumn { height: 200; columnWidth: 14; topValue: 9 } }
    Component { id: dial; GlassDial { width: 120; height: 120; tint: "#F97316" } }
    Component { id: line; GlowLine { width: 400; height: 200; color: "#8B5CF6" } }
    Component { id: stillPage; Item { Design.still: true } }

    TestCase {
        name: "GlassCharts"
        when: windowShown

        function cleanup() {
            testHooks.setReduceMotion(false)
        }

        function test_columnOfNothingShowsOnlyItsTrack() {
            const c = createTemporaryObject(column, scene, { shown: true, parts: [{ value: 0, color: "red", glows: false }, { value: -2, color: "blue", glows: false }] })
            compare(c.bars.length, 0)
            verify(findChild(c, "track").visible)
        }

        function test_columnGrowsInWhenShown() {
            const parts = [{ value: 2, color: "#6366F1", glows: false }, { value: 3, color: "#8B5CF6", glows: true }]
            const c = createTemporaryObject(column, scene, { shown: false, parts: parts })
            compare(c.grown, 0)
            compare(findChild(c, "bars").opacity, 0)
            c.shown = true
            tryCompare(c, "grown", 1, 4000)
            // Standing: the first part at the bottom of the stack.
            compare(c.bars[c.bars.length - 1].part, 0)
            c.fromTop = true
            compare(c.bars[0].part, 0)
        }

        function test_stillAndReducedMotionShowTheEndAtOnce() {
            const page = createTemporaryObject(stillPage, scene)
            const c = column.createObject(page, { shown: false, parts: [{ value: 1, color: "red", glows: false }] })
            compare(c.grown, 1)
            const d = dial.createObject(page, { shown: false, fraction: 0.5 })
            compare(d.swept, 1)
            c.destroy()
            d.destroy()
            testHooks.setReduceMotion(true)
            const l = createTemporaryObject(line, scene, { shown: false, values: [1, 2] })
            compare(l.drawn, 1)
        }

        function test_dialSweepsOut() {
            const d = createTemporaryObject(dial, scene, { shown: false, fraction: 0.8 })
            compare(d.valueSweep, 0)
            compare(d.needleAngle, -137)
            verify(d.full.hot)
            d.shown = true
            tryVerify(() => Math.abs(d.needleAngle - (274 * 0.8 - 137)) < 0.5, 4000)
            const weak = createTemporaryObject(dial, scene, { shown: true, fraction: 0.7 })
            verify(!weak.full.hot)
            compare(createTemporaryObject(dial, scene, { fraction: 0 }).full.fraction, 0.005)
        }

        function test_hoverPicksTheNearestPoint() {
            const l = createTemporaryObject(line, scene, { x: 50, y: 50, shown: true, values: [3, 6, 2, 8, 5],
                                                         titles: ["Mon", "Tue"], describe: v => v + " pts" })
            mouseMove(l, 200, 100)
            tryCompare(l, "hovered", 2)
            verify(findChild(l, "readout").visible)
            compare(findChild(l, "bubble").title, "") // no title for index 2
            compare(findChild(l, "bubble").rows[0].value, "2 pts")
            compare(findChild(l, "bubble").rows[0].label, "Total")
            mouseMove(l, 399, 100)
            tryCompare(l, "hovered", 4)
            mouseMove(l, 1, 100)
            tryCompare(l, "hovered", 0)
            compare(findChild(l, "bubble").title, "Mon")
            mouseMove(scene, 690, 490)
            tryCompare(l, "hovered", -1)
            verify(!findChild(l, "readout").visible)
        }

        function test_emptyAndSingleValueLines() {
            const empty = createTemporaryObject(line, scene, { shown: true, values: [], label: "none" })
            compare(empty.points.length, 0)
            verify(!findChild(empty, "label").visible)
            mouseMove(empty, 100, 100)
            compare(empty.hovered, -1)

            const single = createTemporaryObject(line, scene, { shown: true, values: [5], label: "5 only" })
            compare(single.points.length, 1)
            compare(single.points[0].x, 8)
            compare(single.geometry.lineOutline, "")
            const label = findChild(single, "label")
            verify(label.visible)
            verify(label.x >= 0)
            verify(label.x + label.width <= single.width)
        }

        function test_negativeValuesStayInside() {
            const l = createTemporaryObject(line, scene, { shown: true, values: [-4, 3, -8, 6, 2] })
            for (const p of l.points) {
                verify(p.y >= 0 && p.y <= l.plotHeight, "point at " + p.y)
                verify(p.x >= 0 && p.x <= l.width)
            }
        }

        function test_lineDrawsItselfWhenShown() {
            const l = createTemporaryObject(line, scene, { shown: false, values: [1, 4, 2] })
            compare(l.drawn, 0)
            compare(findChild(l, "lineReveal").width, 0)
            l.shown = true
            tryVerify(() => Math.abs(findChild(l, "lineReveal").width - 400) < 0.01, 5000)
        }
    }
}
