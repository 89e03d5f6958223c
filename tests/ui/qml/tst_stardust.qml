import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 400
    height: 300

    Component { id: figure; StardustText { text: "1,284"; size: 46 } }
    Component { id: stillPage; Item { Design.still: true } }

    TestCase {
        name: "StardustText"
        when: windowShown

        function cleanup() {
            testHooks.setReduceMotion(false)
        }

        function test_playsOnAppearWhenShown() {
            const f = createTemporaryObject(figure, scene, { shown: true })
            verify(f.started)
            verify(!f.done)
            verify(findChild(f, "dots").visible)
            verify(findChild(f, "dots").dotCount > 50)
            compare(findChild(f, "label").opacity, 0)
            tryCompare(f, "done", true, 3000)
            verify(!findChild(f, "dots").visible)
            tryCompare(findChild(f, "label"), "opacity", 1, 1000)
        }

        function test_playsWhenShownLaterAndOnlyOnce() {
            const f = createTemporaryObject(figure, scene, { shown: false })
            verify(!f.started)
            f.shown = true
            verify(f.started)
            tryCompare(f, "done", true, 3000)
            f.shown = false
            f.shown = true
            verify(f.done)
            verify(!findChild(f, "dots").visible)
        }

        function test_reducedMotionIsJustTheText() {
            testHooks.setReduceMotion(true)
            const f = createTemporaryObject(figure, scene, { shown: true })
            verify(!f.started)
            verify(f.textVisible)
            compare(findChild(f, "dots").dotCount, 0) // no bitmap was ever rendered
        }

        function test_stillIsJustTheText() {
            const page = createTemporaryObject(stillPage, scene)
            const f = figure.createObject(page, { shown: true })
            verify(!f.started)
            compare(findChild(f, "label").opacity, 1)
            f.destroy()
        }

        function test_emptyTextIsDoneAtOnce() {
            const f = createTemporaryObject(figure, scene, { text: "", shown: true })
            verify(f.done)
        }
    }
}
