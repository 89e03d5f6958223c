import QtQuick
import QtTest
import QtQuick.Controls
import Mivel.Ui

// The kit's switch as drawn: off, its track stands out from the section's ground at 3:1 or
// more in light and dark, and the knob from the track; on, the track is the accent; the knob
// moves to the side that says which. Read from the pixels, not from the properties.
Item {
    id: scene
    width: 200
    height: 80

    Rectangle {
        id: ground
        anchors.fill: parent
        color: Theme.groupFill
        ToggleSwitch {
            id: toggle
            x: 20
            y: 20
        }
    }

    TestCase {
        name: "ToggleSwitch"
        when: windowShown

        function luminance(c) {
            function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }

        function contrast(a, b) {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

        // The colour at a point of the switch, in the scene's pixels.
        function pixelAt(image, item, x, y) {
            const p = item.mapToItem(scene, x, y)
            return image.pixel(Math.round(p.x), Math.round(p.y))
        }

        // Still: every state is drawn at once, nothing is caught halfway.
        function initTestCase() {
            testHooks.setReduceMotion(true)
        }

        function cleanupTestCase() {
            testHooks.setReduceMotion(false)
        }

        function cleanup() {
            testHooks.setDark(false)
            toggle.checked = false
        }

        function test_theOffTrackAndKnobStandOutInLightAndDark() {
            for (const dark of [false, true]) {
                testHooks.setDark(dark)
                toggle.checked = false
                wait(0)
                const image = grabImage(scene)
                const track = toggle.indicator
                const groundColour = image.pixel(5, 5)
                // The far end of the track, away from the knob; the knob's middle.
                const trackColour = pixelAt(image, track, track.width - 6, track.height / 2)
                const knobColour = pixelAt(image, track, 11, track.height / 2)
                verify(contrast(trackColour, groundColour) >= 3,
                       (dark ? "dark" : "light") + ": off track " + trackColour + " on " + groundColour
                       + " has contrast " + contrast(trackColour, groundColour).toFixed(2))
                verify(contrast(knobColour, trackColour) >= 3,
                       (dark ? "dark" : "light") + ": knob " + knobColour + " on " + trackColour)
            }
        }

        // The focus ring is drawn in the scheme's own text colour, and follows a switch of scheme
        // made while the switch is shown.
        function test_theFocusRingFollowsTheScheme() {
            testHooks.setDark(false)
            wait(0)
            const track = toggle.indicator
            const inLight = track.border.color.toString()
            testHooks.setDark(true)
            wait(0)
            verify(track.border.color.toString() !== inLight, "the ring kept the light scheme's colour")
            compare(track.border.color, Theme.alpha(Theme.primary, 0.8))
        }

        function test_onIsTheAccentWithTheKnobAtTheEnd() {
            toggle.checked = true
            wait(0)
            const image = grabImage(scene)
            const track = toggle.indicator
            const start = pixelAt(image, track, 6, track.height / 2)
            const knob = pixelAt(image, track, track.width - 11, track.height / 2)
            verify(Math.abs(start.r - Theme.violet.r) < 0.05 && Math.abs(start.b - Theme.violet.b) < 0.05,
                   "on: the accent shows where the knob was, got " + start)
            verify(contrast(knob, start) >= 3, "on: the knob stands out at the far end")
        }

        function test_spaceTogglesAndSaysSo() {
            toggle.checked = false
            toggle.forceActiveFocus()
            let toggled = 0
            const count = function() { ++toggled }
            toggle.toggled.connect(count)
            keyClick(Qt.Key_Space)
            compare(toggle.checked, true)
            compare(toggled, 1)
            toggle.toggled.disconnect(count)
        }
    }
}
