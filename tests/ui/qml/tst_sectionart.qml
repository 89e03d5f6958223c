import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 600
    height: 400

    Component { id: art; SectionArt { section: "health"; pictureHeight: 160 } }
    Component { id: stillPage; Item { Design.still: true } }

    TestCase {
        name: "SectionArt"
        when: windowShown

        function sameColour(actual, expected, message) {
            const a = Qt.color(actual), e = Qt.color(expected)
            verify(Math.abs(a.r - e.r) < 0.01 && Math.abs(a.g - e.g) < 0.01 && Math.abs(a.b - e.b) < 0.01
                   && Math.abs(a.a - e.a) < 0.01, (message || "") + " " + a + " != " + e)
        }

        function cleanup() {
            testHooks.setReduceMotion(false)
        }

        function test_risesIntoPlaceWhenShown() {
            const a = createTemporaryObject(art, scene)
            verify(a.shown)
            // It starts 10 below its place and transparent, and comes up as it fades in.
            verify(a.transform[0].y > 9, "starts below its place: " + a.transform[0].y)
            verify(a.opacity < 0.1, "starts transparent: " + a.opacity)
            tryCompare(a, "opacity", 1, 3000)
            tryCompare(a.transform[0], "y", 0, 3000)
            compare(a.tint, Qt.rgba(0xEF / 255, 0x44 / 255, 0x44 / 255, 1))
            verify(a.Accessible.ignored)
        }

        function test_stillShowsAtOnceAndStillTilts() {
            const page = createTemporaryObject(stillPage, scene)
            const a = art.createObject(page, { shown: false })
            verify(a.showing)
            a.tilt = Qt.point(0.25, -0.1)
            tryVerify(() => Math.abs(a.angles.x - 6) < 0.01 && Math.abs(a.angles.y - 2.4) < 0.01, 3000)
            a.destroy()
        }

        function test_reducedMotionShowsAtOnceWithoutTurning() {
            testHooks.setReduceMotion(true)
            const a = createTemporaryObject(art, scene, { shown: false })
            verify(a.showing)
            a.tilt = Qt.point(0.3, 0.3)
            // The sheen still follows the pointer.
            tryVerify(() => a.sheen.visible, 3000)
            compare(a.angles, Qt.point(0, 0))
        }

        function test_followsThePointerAndLetsGo() {
            const a = createTemporaryObject(art, scene, { x: 20, y: 20 })
            tryCompare(a, "opacity", 1, 3000)
            mouseMove(a, 80 + 16, 80 - 8)
            tryVerify(() => Math.abs(a.tilt.x - 0.1) < 0.01 && Math.abs(a.tilt.y + 0.05) < 0.01, 3000)
            mouseMove(scene, 590, 390)
            tryVerify(() => a.tilt.x === 0 && a.tilt.y === 0, 3000)
            verify(!a.sheen.visible)
        }
    }
}
