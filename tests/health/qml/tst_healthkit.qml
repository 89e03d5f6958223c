import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Health

Item {
    id: root
    width: 520
    height: 560

    HealthBackdrop { id: backdrop; anchors.fill: parent }

    Column {
        id: stack
        x: 20; y: 20
        width: 480
        spacing: 12

        Rise {
            id: rise
            width: parent.width
            index: 3
            HealthCard {
                id: card
                width: parent.width
                radius: 18
                padding: 14
                Column {
                    width: card.contentWidth
                    spacing: 8
                    SectionTitle { id: title; width: parent.width; title: "Blood work"; detail: "12 markers"; symbol: "drop.fill" }
                    Eyebrow { id: brow; width: parent.width; text: "Cholesterol" }
                    Row {
                        spacing: 16
                        Ring { id: ring; width: 64; height: 64; fraction: 0.62; shown: true; lineWidth: 6
                            Text { text: "62%"; color: HealthKit.text } }
                        SegmentRing { id: segments; width: 64; height: 64; shown: true; lineWidth: 7
                            parts: [{ count: 7, color: Theme.green }, { count: 2, color: Theme.orange }, { count: 1, color: Theme.red }] }
                    }
                }
            }
        }
        Notice { id: notice; width: parent.width; text: "Nothing new since your last test"; symbol: "info.circle.fill" }
        Rise {
            id: stillRise
            width: parent.width
            index: 20
            Design.still: true
            Rectangle { width: parent.width; height: 20; color: Theme.green }
        }
    }

    TestCase {
        name: "HealthKit"
        when: windowShown

        function init() {
            look.setDark(true)
            look.setReduceMotion(false)
        }

        function test_riseWaitsForShownAndSpringsIn() {
            const holder = findChild(rise, "holder")
            compare(holder.opacity, 0)
            tryCompare(holder.transform[0], "y", 14, 5000)
            rise.shown = true
            tryCompare(holder, "opacity", 1, 5000)
            tryCompare(holder.transform[0], "y", 0, 5000)
        }

        function test_riseOnlyFadesWithReducedMotion() {
            const other = createTemporaryObject(riseMaker, stack)
            const holder = findChild(other, "holder")
            compare(holder.transform[0].y, 14)
            look.setReduceMotion(true)
            tryCompare(holder.transform[0], "y", 0, 5000)
            compare(holder.opacity, 0)
        }

        function test_stillShowsAtOnceWhateverShown() {
            const holder = findChild(stillRise, "holder")
            compare(stillRise.shown, false)
            compare(holder.opacity, 1)
            compare(holder.transform[0].y, 0)
        }

        function test_titleDrawsTheOutlineSymbol() {
            compare(findChild(title, "symbol").name, "drop")
            title.symbol = "atom"
            compare(findChild(title, "symbol").name, "atom")
            compare(findChild(title, "detail").text, "12 markers")
        }

        function test_aLongDetailIsCutToOneLineWithOneTip() {
            const narrow = createTemporaryObject(titleMaker, stack)
            const detail = findChild(narrow, "detail")
            tryCompare(detail, "truncated", true)
            compare(detail.lineCount, 1)
            let tips = 0
            for (let i = 0; i < detail.children.length; ++i)
                if (detail.children[i].cut !== undefined)
                    ++tips
            compare(tips, 1, "one tooltip for the cut detail")
        }

        function test_eyebrowShowsTrailingOnlyWhenGiven() {
            verify(!findChild(brow, "trailing").visible)
            brow.trailing = "5.2 mmol/L"
            verify(findChild(brow, "trailing").visible)
            brow.trailing = ""
        }

        function test_ringsLimitTheirArcs() {
            ring.fraction = -1
            compare(ring.target, 0.001)
            ring.fraction = 3
            compare(ring.target, 1)
            ring.shown = false
            compare(ring.target, 0.001)
            ring.shown = true
            ring.fraction = 0.62
            compare(segments.arcs.length, 3)
            segments.parts = [{ count: 0.4, color: Theme.green }]
            compare(segments.arcs.length, 1)
            fuzzyCompare(segments.arcs[0].to, 0.4, 1e-9)
            segments.parts = [{ count: 7, color: Theme.green }, { count: 0, color: Theme.orange }, { count: 1, color: Theme.red }]
            compare(segments.arcs.length, 2)
            compare(segments.arcs[1].index, 2)
        }

        function test_cardFollowsTheScheme() {
            verify(findChild(card, "glass").visible)
            verify(!findChild(card, "light").visible)
            look.setDark(false)
            verify(!findChild(card, "glass").visible)
            verify(findChild(card, "light").visible)
            // The content sits inside the padding.
            compare(card.contentWidth, card.width - 28)
        }

        function test_screenshots() {
            rise.shown = true
            tryCompare(findChild(rise, "holder"), "opacity", 1, 5000)
            for (const dark of [true, false]) {
                look.setDark(dark)
                waitForRendering(root)
                const image = grabImage(root)
                image.save(screenshotFolder + "/healthkit-" + (dark ? "dark" : "light") + ".png")
            }
        }

        Component {
            id: titleMaker
            SectionTitle { width: 320; title: "Blood work"; symbol: "drop.fill"
                detail: "12 markers from four reports over three years, two of them outside the range again" }
        }

        Component {
            id: riseMaker
            Rise { width: 100; Rectangle { width: 100; height: 10; color: Theme.red } }
        }
    }
}
