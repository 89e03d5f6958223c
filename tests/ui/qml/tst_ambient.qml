import QtQuick
import QtTest
import Mivel.Ui

Item {
    id: scene
    width: 400
    height: 300

    Component { id: halo; MoodHalo { width: 220; height: 220 } }
    Component { id: curtain; MorningCurtain { width: 400; height: 300 } }

    TestCase {
        name: "MoodHaloAndCurtain"
        when: windowShown

        function cleanup() {
            testHooks.setReduceMotion(false)
        }

        function test_ringsRippleWhileListening() {
            const h = createTemporaryObject(halo, scene, { listening: true })
            verify(h.ripple)
            compare(findChild(h, "rings").count, 2)
            h.listening = false
            verify(!h.ripple)
            compare(findChild(h, "rings").count, 0)
            // On again: both rings start over from the small, bright end.
            h.listening = true
            compare(findChild(h, "rings").count, 2)
            compare(findChild(h, "ring1").progress, 0)
            compare(findChild(h, "ring1").scale, 0.75)
            tryVerify(() => findChild(h, "ring0").progress > 0.1, 2000)
            verify(!h.enabled)
            verify(h.Accessible.ignored)
        }

        function test_sweepPlaysOncePerDay() {
            testHooks.clearCurtainDay()
            const first = createTemporaryObject(curtain, scene)
            // made, not yet drawn: nothing is spent before the window shows it
            verify(!first.playing)
            verify(!testHooks.hasCurtainDay())
            tryVerify(() => first.playing, 2000)
            verify(testHooks.hasCurtainDay())
            tryCompare(first, "playing", false, 4000)
            compare(first.sweep, 1)
            const second = createTemporaryObject(curtain, scene)
            tryVerify(() => second.started, 2000)
            verify(!second.playing)
        }

        function test_noSweepWithReducedMotion() {
            testHooks.clearCurtainDay()
            testHooks.setReduceMotion(true)
            const c = createTemporaryObject(curtain, scene)
            tryVerify(() => c.started, 2000)
            verify(!c.playing)
            verify(!testHooks.hasCurtainDay())
            verify(!c.enabled)
        }
    }
}
