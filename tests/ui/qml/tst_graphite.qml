import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 600
    height: 300

    Component { id: button; GraphiteButton { text: "Save" } }
    Component { id: well; IconWell { symbol: "heart.fill" } }

    TestCase {
        name: "GraphiteKit"
        when: windowShown

        function sameColour(actual, expected, message) {
            const a = Qt.color(actual), e = Qt.color(expected)
            verify(Math.abs(a.r - e.r) < 0.01 && Math.abs(a.g - e.g) < 0.01 && Math.abs(a.b - e.b) < 0.01
                   && Math.abs(a.a - e.a) < 0.01, (message || "") + " " + a + " != " + e)
        }

        function test_metricsFollowTheControlSize() {
            const data = [
                [Graphite.Mini, 26, 8], [Graphite.Small, 26, 8], [Graphite.Regular, 30, 9],
                [Graphite.ExtraLarge, 30, 9], [Graphite.Large, 34, 9]
            ]
            for (const [size, height, radius] of data) {
                const b = createTemporaryObject(button, scene, { controlSize: size })
                compare(b.height, height)
                compare(b.background.radius, radius)
            }
            // Small and mini look alike, prominent or not: 10 points either side.
            const small = createTemporaryObject(button, scene, { controlSize: Graphite.Small, prominent: true })
            compare(small.leftPadding, 10)
            compare(small.rightPadding, 10)
        }

        function test_statesAndFills() {
            const plain = createTemporaryObject(button, scene, { x: 10, y: 10 })
            sameColour(plain.background.color, Graphite.control)
            compare(plain.opacity, 1)
            const prominent = createTemporaryObject(button, scene, { x: 10, y: 60, prominent: true })
            sameColour(prominent.background.color, Graphite.accent)
            const disabled = createTemporaryObject(button, scene, { x: 10, y: 110, prominent: true, enabled: false })
            compare(disabled.opacity, 0.45)
            sameColour(disabled.background.color, Graphite.accent)
            mousePress(plain, 5, 5)
            compare(plain.opacity, 0.75)
            mouseRelease(plain, 5, 5)
            compare(plain.opacity, 1)
        }

        function test_longLabelsStayOnOneLine() {
            const b = createTemporaryObject(button, scene, { text: "A rather long label for a small button" })
            verify(b.width > 200)
            compare(b.contentItem.children[1].lineCount, 1)
            compare(b.Accessible.name, "A rather long label for a small button")
        }

        // A destructive plain button draws its symbol and label in the desktop's red; others keep the
        // style's foreground.
        function test_aDestructiveButtonIsRed() {
            const data = [
                [{ destructive: true, symbol: "trash" }, Theme.red],
                [{ destructive: true, symbol: "trash", text: "" }, Theme.red],
                [{ destructive: false, symbol: "trash" }, Graphite.buttonStyle(false, Graphite.Regular, false, false, true).foreground]
            ]
            for (const [props, colour] of data) {
                const b = createTemporaryObject(button, scene, props)
                sameColour(b.contentItem.children[0].color, colour, "symbol " + JSON.stringify(props))
                sameColour(b.contentItem.children[1].color, colour, "label " + JSON.stringify(props))
            }
            verify(!Qt.colorEqual(Theme.red, Graphite.buttonStyle(false, Graphite.Regular, false, false, true).foreground))
        }

        function test_iconWells() {
            const plain = createTemporaryObject(well, scene)
            sameColour(plain.color, Graphite.raised)
            sameColour(plain.children[0].color, Graphite.textTertiary)
            const tinted = createTemporaryObject(well, scene, { tint: "#EF4444" })
            sameColour(tinted.color, Qt.rgba(0xEF / 255, 0x44 / 255, 0x44 / 255, 0.12))
            sameColour(tinted.children[0].color, Graphite.blend("#EF4444", "white", 0.35))
        }
    }
}
