import QtQuick
import QtQuick.Controls
import QtTest
import Mivel.Ui
import Mivel.Proactive

// The proactive section: only the sections of features this build has show, each control
// writes its setting at once (kept across a restart), and its words follow light and dark.
Rectangle {
    id: root
    width: 680
    height: 1300
    color: Theme.windowFill
    // As the settings window hosts its pages: the Controls palette from the theme.
    palette.windowText: Theme.primary
    palette.text: Theme.primary
    palette.window: Theme.windowFill
    palette.base: Theme.groupFill
    palette.button: Theme.groupFill
    palette.buttonText: Theme.primary
    palette.highlight: Theme.violet
    palette.highlightedText: Theme.onAccent

    ProactiveSettingsTab {
        id: tab
        x: 20
        y: 20
        width: 640
        settings: fixture.settings
        outcomes: fixture.outcomes
        location: fixture.location
        features: ["brief", "evening", "recap", "meetingPrep", "diskAlert", "habits", "weather"]
    }

    ProactiveSettingsTab {
        id: partial
        visible: false
        width: 640
        settings: fixture.settings
        features: ["recap"]
    }

    function labels(item, out) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.visible && child.text !== undefined && child.color !== undefined && child.font !== undefined
                    && child.hasOwnProperty("wrapMode") && child.text.length > 0)
                out.push(child)
            labels(child, out)
        }
        return out
    }

    TestCase {
        name: "ProactiveSettingsTab"
        when: windowShown

        function init() { fixture.reset(); fixture.setDark(false) }

        function test_onlyTheFeaturesOfThisBuildShow() {
            verify(findChild(partial, "daySection").visible === false) // the page itself is hidden
            partial.visible = true
            verify(findChild(partial, "daySection").visible)
            verify(findChild(partial, "recap").visible)
            verify(!findChild(partial, "briefSection").visible)
            for (const name of ["eveningMode", "eveningHour", "meetingPrep", "prepMinutesRow", "diskAlert", "habits"])
                verify(!findChild(partial, name).visible, name)
            partial.visible = false
            for (const name of ["briefSection", "daySection", "eveningMode", "recap", "meetingPrep", "diskAlert", "habits"])
                verify(findChild(tab, name).visible, name)
        }

        // The tab places its two sections apart: each part draws only its own.
        function test_eachPartDrawsItsOwnSection() {
            for (const [part, brief, day] of [["brief", true, false], ["day", false, true], ["", true, true]]) {
                tab.part = part
                compare(findChild(tab, "briefSection").visible, brief, "brief in " + part)
                compare(findChild(tab, "daySection").visible, day, "day in " + part)
            }
            tab.part = ""
        }

        function test_briefOffHidesWhatOnlyABriefUses() {
            const mode = findChild(findChild(tab, "briefMode"), "mode")
            compare(mode.currentText, "Show it when I first unlock")
            const hour = findChild(findChild(tab, "briefHour"), "hour")
            compare(hour.count, 7)
            compare(findChild(tab, "briefHour").hours.map(h => tab.hourText(h)).join(" "),
                    "5:00 6:00 7:00 8:00 9:00 10:00 11:00")
            compare(hour.displayText, "7:00")
            fixture.settings.briefSpeak = true
            fixture.settings.briefCity = "Lyon"
            mode.activated(2)
            compare(fixture.stored("pro.brief"), "off")
            for (const name of ["briefHour", "briefSpeak", "briefCityRow"])
                verify(!findChild(tab, name).visible, name)
            mode.activated(1)
            for (const name of ["briefHour", "briefSpeak", "briefCityRow"])
                verify(findChild(tab, name).visible, name)
            // Hidden rows kept their values.
            compare(fixture.settings.briefHour, 7)
            compare(fixture.settings.briefSpeak, true)
            compare(findChild(tab, "briefCity").text, "Lyon")
            compare(findChild(tab, "briefCity").placeholderText, "Uses your location if allowed")
            // A text that is none of the three leaves the rows shown and no choice picked.
            fixture.settings.brief = "sometimes"
            compare(mode.currentIndex, -1)
            verify(findChild(tab, "briefHour").visible)
            // An hour outside the choices shows none and stays as stored.
            fixture.settings.briefHour = 3
            compare(hour.currentIndex, -1)
            compare(hour.displayText, "")
            compare(fixture.stored("pro.briefHour"), 3)
        }

        // The city is written as it is typed, so a window closed while the field still has the
        // focus keeps every letter.
        function test_aTypedCityIsWrittenAtOnce() {
            const field = findChild(tab, "briefCity")
            field.forceActiveFocus()
            for (const key of [Qt.Key_O, Qt.Key_S, Qt.Key_L, Qt.Key_O])
                keyClick(key)
            verify(field.activeFocus, "still in the field")
            compare(fixture.stored("pro.briefCity").toLowerCase(), "oslo")
            keyClick(Qt.Key_Backspace)
            compare(fixture.stored("pro.briefCity").toLowerCase(), "osl")
        }

        // "Use my location" shows while the desktop may still ask about the location: not asked
        // yet, or (as GeoClue tells it) on but with no fix got yet; pressed, it lets the desktop
        // ask once, and an answer takes it away.
        function test_useMyLocationWhileTheDesktopMayStillAsk() {
            const cases = [
                {state: 0, fixed: false, shown: true},  // not asked
                {state: 3, fixed: false, shown: true},  // on, this app not answered yet
                {state: 3, fixed: true, shown: false},  // a fix came: allowed
                {state: 2, fixed: false, shown: false}, // refused
                {state: 1, fixed: false, shown: false}, // no location service
            ]
            for (const c of cases) {
                fixture.useLocation(c.state, c.fixed)
                const button = findChild(tab, "useMyLocation")
                tryCompare(button, "visible", c.shown, 1000, JSON.stringify(c))
            }
            fixture.useLocation(0, false)
            const button = findChild(tab, "useMyLocation")
            tryCompare(button, "visible", true)
            compare(button.text, "Use my location")
            mouseClick(button)
            tryVerify(() => fixture.authorizationRequests() === 1)
            verify(button.visible) // the question is the desktop's; no answer yet
            fixture.answerLocation(false)
            tryCompare(button, "visible", false)
            // GeoClue's way: asked once, the button goes; the answer comes with the next fix.
            fixture.useLocation(3, false)
            const asked = findChild(tab, "useMyLocation")
            tryCompare(asked, "visible", true)
            mouseClick(asked)
            tryCompare(asked, "visible", false)
            compare(fixture.authorizationRequests(), 1)
            // With the brief off the city row and its button hide.
            fixture.useLocation(0, false)
            fixture.settings.brief = "off"
            verify(!findChild(tab, "briefCityRow").visible)
        }

        function test_throughTheDayHasItsChoices() {
            const evening = findChild(findChild(tab, "eveningMode"), "mode")
            compare(evening.currentText, "Show it in the evening")
            const tip = findChild(findChild(tab, "eveningMode"), "tip")
            verify(tip.text.startsWith("Your day, what's still open, tomorrow, and a bedtime"))
            const from = findChild(findChild(tab, "eveningHour"), "hour")
            compare(from.count, 6)
            compare(from.displayText, "21:00")
            from.activated(5)
            compare(fixture.stored("pro.eveningHour"), 23)
            const at = findChild(findChild(tab, "recapHour"), "hour")
            compare(at.count, 7)
            compare(at.displayText, "18:00")
            at.activated(0)
            compare(fixture.stored("pro.recapHour"), 16)
            evening.activated(2)
            compare(fixture.stored("pro.evening"), "off")
            verify(!findChild(tab, "eveningHour").visible)
            evening.activated(1)
            verify(findChild(tab, "eveningHour").visible)
        }

        function test_mutedKindsListWithAWayBack() {
            const section = findChild(tab, "mutedSection")
            verify(!section.visible)
            fixture.turnDown("habit.lateMeal")
            fixture.turnDown("bedtime")
            tryVerify(() => section.visible)
            waitForRendering(tab)
            const row = findChild(tab, "muted_habit.lateMeal")
            verify(row)
            verify(labels(row, []).some(l => l.text === "An earlier last meal"))
            mouseClick(findChild(row, "unmute"))
            compare(fixture.outcomes.muted.join(","), "bedtime")
            compare(fixture.storedMuted().join(","), "bedtime")
            mouseClick(findChild(findChild(tab, "muted_bedtime"), "unmute"))
            compare(fixture.storedMuted().length, 0)
            tryVerify(() => !section.visible)
        }

        function test_aSwitchIsKept() {
            const habits = findChild(findChild(tab, "habits"), "switch")
            compare(habits.checked, true)
            mouseClick(habits)
            compare(fixture.settings.habitSuggestions, false)
            compare(fixture.stored("pro.habits"), false)
            const recap = findChild(findChild(tab, "recap"), "switch")
            mouseClick(recap)
            compare(fixture.stored("pro.recap"), false)
            // The recap's hour goes with it.
            verify(!findChild(tab, "recapHour").visible)
            // A change made elsewhere shows.
            fixture.settings.recap = true
            compare(recap.checked, true)
        }

        function test_meetingLeadIsPickedFromItsChoices() {
            const minutes = findChild(tab, "prepMinutes")
            compare(minutes.count, 4)
            compare(minutes.displayText, "5")
            minutes.activated(2)
            compare(fixture.stored("pro.prepMinutes"), 10)
            // A count that isn't offered shows no choice and stays as stored.
            fixture.settings.prepMinutes = 7
            compare(minutes.currentIndex, -1)
            compare(fixture.stored("pro.prepMinutes"), 7)
            mouseClick(findChild(findChild(tab, "meetingPrep"), "switch"))
            compare(fixture.stored("pro.meetingPrep"), false)
            verify(!findChild(tab, "prepMinutesRow").visible)
        }

        function test_modesAndHoursWriteTheirTexts() {
            const mode = findChild(findChild(tab, "briefMode"), "mode")
            compare(mode.currentIndex, 0)
            mode.activated(1)
            compare(fixture.stored("pro.brief"), "notify")
            mode.activated(2)
            compare(fixture.stored("pro.brief"), "off")
            const hour = findChild(findChild(tab, "eveningHour"), "hour")
            compare(hour.displayText, "21:00")
            hour.activated(4)
            compare(fixture.stored("pro.eveningHour"), 22)
            compare(hour.displayText, "22:00")
        }

        function test_textFollowsLightAndDark() {
            waitForRendering(tab)
            const light = root.labels(tab, [])
            verify(light.length > 8)
            for (const label of light)
                verify(label.color.hslLightness < 0.5, "on light: " + label.text + " " + label.color)
            grabImage(root).save(screenshotFolder + "/proactive-light.png")
            fixture.setDark(true)
            waitForRendering(tab)
            verify(root.color.hslLightness < 0.3, "the ground is dark")
            for (const label of root.labels(tab, []))
                verify(label.color.hslLightness > 0.5, "on dark: " + label.text + " " + label.color)
            grabImage(root).save(screenshotFolder + "/proactive-dark.png")
        }
    }
}
