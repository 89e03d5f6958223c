import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Signals

Item {
    id: root
    width: 640
    height: 520

    Rectangle { anchors.fill: parent; color: Theme.windowFill }

    Column {
        id: list
        x: 20; y: 20
        width: 600
        spacing: 8
        MaybeRow { id: tripRow; width: parent.width; whyOpen: true; row: fixture.row("trip", "LH1234|2026-05-01", "LH 1234 · Rome → Lisbon · Fri, May 1") }
        MaybeRow { id: promiseRow; width: parent.width; row: fixture.row("promise", "sendslides|anna", "I'll send you the slides tomorrow") }
        WhyView {
            id: why
            width: parent.width
            verdict: "yes"
            evidence: fixture.evidence("Anna", "Anna: can you send the slides?\nMe: I'll send them tonight", "I'll send them")
        }
    }

    TestCase {
        name: "SignalViews"
        when: windowShown

        function init() { fixture.setDark(true) }

        function test_maybeRowTexts() {
            compare(findChild(tripRow, "maybeSymbol").name, "airplane")
            compare(findChild(tripRow, "yesButton").text, "Yes, mine")
            compare(findChild(tripRow, "maybeQuestion").text, "IS THIS YOUR TRIP?")
            compare(findChild(tripRow, "maybeSource").text, "Mail · Lufthansa")
            compare(findChild(promiseRow, "maybeSymbol").name, "quote.opening")
            compare(findChild(promiseRow, "yesButton").text, "Yes, I did")
            compare(findChild(promiseRow, "maybeText").maximumLineCount, 2)
            // whyOpen sets where the why view starts.
            verify(findChild(tripRow, "whyDetails").visible)
            verify(!findChild(promiseRow, "whyDetails").visible)
        }

        function test_whyViewOpensAndCloses() {
            const view = createTemporaryObject(whyMaker, root, { y: 400 })
            const details = findChild(view, "whyDetails")
            verify(!view.open)
            verify(!details.visible)
            compare(findChild(view, "whyChevron").rotation, 0)
            mouseClick(findChild(view, "whyToggle"))
            verify(view.open)
            tryCompare(details, "opacity", 1, 3000)
            tryCompare(findChild(view, "whyChevron"), "rotation", 180, 3000)
            // The time on the desktop's clock, hours and minutes.
            compare(findChild(view, "whySourceLine").text.replace(/\u202f/g, " "),
                    "Messages · Jan 5, 2026, " + fixture.desktopTime(9, 41))
            // No excerpt and no "yes": the source line alone.
            verify(!findChild(view, "whyExcerptBox").visible)
            verify(!findChild(view, "whyBadge").visible)
            mouseClick(findChild(view, "whyToggle"))
            verify(!view.open)
            tryVerify(() => !details.visible, 3000)
        }

        function test_whyViewMarksTheQuoteAndShowsTheBadge() {
            why.open = true
            tryCompare(findChild(why, "whyDetails"), "opacity", 1, 3000)
            verify(findChild(why, "whySourceLine").text.startsWith("Written by Anna · Messages · "))
            const excerpt = findChild(why, "whyExcerpt")
            compare(excerpt.textFormat, Text.StyledText)
            compare(excerpt.maximumLineCount, 12)
            verify(excerpt.text.indexOf("<b><font color=\"#8b5cf6\">I'll send them</font></b>") > 0)
            verify(findChild(why, "whyBadge").visible)
            for (const verdict of ["no", "unsure", ""]) {
                why.verdict = verdict
                verify(!findChild(why, "whyBadge").visible, verdict)
            }
            why.verdict = "yes"
        }

        // The texts at 11.5, between whole pixels: each laid out at 12 and drawn scaled down, so
        // what shows is the pixel size times the scale; the excerpt stays inside its box.
        function test_textsAtTheirHalfSize_data() {
            return [
                { tag: "source line", view: "why", name: "whySourceLine" },
                { tag: "excerpt", view: "why", name: "whyExcerpt" },
                { tag: "a maybe's source", view: "row", name: "maybeSource" },
            ]
        }
        function test_textsAtTheirHalfSize(data) {
            why.open = true
            tryCompare(findChild(why, "whyDetails"), "opacity", 1, 3000)
            const text = findChild(data.view === "why" ? why : tripRow, data.name)
            verify(text !== null && text.visible)
            const drawn = text.label !== undefined ? text.label : text
            fuzzyCompare(drawn.font.pixelSize * drawn.scale, 11.5, 1e-6)
            const box = findChild(why, "whyExcerptBox")
            const excerpt = findChild(why, "whyExcerpt")
            verify(excerpt.x + excerpt.width * excerpt.scale <= box.width - 8 + 0.01)
            verify(excerpt.y + excerpt.height * excerpt.scale <= box.height - 8 + 0.01)
        }

        function test_notRightMenuListsTheFourReasonsAndPicksOne() {
            const menu = createTemporaryObject(menuMaker, root, { x: 20, y: 440 })
            const picked = createTemporaryObject(pickSpy, root, { target: menu })
            compare(menu.text, "Not right")
            mouseClick(menu)
            const items = findChild(menu, "notRightItems")
            tryCompare(items, "opened", true, 3000)
            const titles = []
            for (const reason of ["wrongPerson", "notReal", "alreadyDone", "dontCare"])
                titles.push(findChild(items.contentItem, "reason_" + reason).text)
            compare(titles, ["Not my trip", "Not a real booking", "Cancelled", "Don't show things like this"])
            // Closing without a choice sends nothing.
            keyClick(Qt.Key_Escape)
            tryCompare(items, "opened", false, 3000)
            compare(picked.count, 0)
            mouseClick(menu)
            tryCompare(items, "opened", true, 3000)
            mouseClick(findChild(items.contentItem, "reason_alreadyDone"))
            compare(picked.count, 1)
            compare(picked.signalArguments[0][0], "alreadyDone")
        }

        function test_yesRecordsConfirmedThenThanksThenAnswered() {
            const key = "AZ610|2026-06-10"
            const row = createTemporaryObject(rowMaker, root, { y: 300, row: fixture.row("trip", key, "AZ 610 · Rome → New York") })
            fixture.startClock()
            mouseClick(findChild(row, "yesButton"))
            compare(fixture.mark("trip", key).confirmed, true)
            compare(fixture.mark("trip", key).done, false)
            compare(fixture.mark("trip", key).reason, "")
            verify(row.answered)
            verify(!findChild(row, "answerBar").visible)
            tryCompare(findChild(row, "thanks"), "opacity", 1, 3000)
            compare(findChild(row, "thanksText").text, "Thanks — Mivel will keep it.")
            compare(fixture.answeredAfter("trip:" + key), -1)
            tryVerify(() => fixture.answeredAfter("trip:" + key) >= 0, 4000)
            verify(fixture.answeredAfter("trip:" + key) >= 1200)
            compare(fixture.answered.filter(id => id === "trip:" + key).length, 1)
        }

        function test_notRightRecordsTheReason() {
            const key = "AZ611|2026-06-11"
            const row = createTemporaryObject(rowMaker, root, { y: 300, row: fixture.row("trip", key, "AZ 611 · Rome → Boston") })
            const menu = findChild(row, "notRightMenu")
            mouseClick(menu)
            const items = findChild(menu, "notRightItems")
            tryCompare(items, "opened", true, 3000)
            mouseClick(findChild(items.contentItem, "reason_dontCare"))
            compare(fixture.mark("trip", key).reason, "dontCare")
            compare(findChild(row, "thanksText").text, "Got it — it won't show again.")
            verify(!findChild(row, "answerBar").visible)
            verify(!findChild(row, "notRightMenu").visible)
        }

        // The tip of a cut text: the loader a Text or SizedText holds for it.
        function cutTip(text) {
            for (let i = 0; i < text.children.length; ++i)
                if (text.children[i].cut !== undefined)
                    return text.children[i]
            return null
        }

        // A finding cut with "…" after its two lines on a narrow row keeps its whole words in a
        // tooltip; the excerpt past its twelve lines names its plain words there, not the marked-up
        // ones it draws.
        function test_cutTextsKeepTheirWholeWordsInATip() {
            const row = createTemporaryObject(rowMaker, root, { width: 210, y: 300,
                row: fixture.row("promise", "slides|anna", "I'll send you the slides, the budget and the notes from Tuesday's review tomorrow morning before the call") })
            const text = findChild(row, "maybeText")
            tryVerify(() => text.truncated, 2000)
            verify(text.x + text.width <= row.width)
            const rowTip = cutTip(text)
            verify(rowTip !== null)
            tryVerify(() => rowTip.active, 2000)
            compare(rowTip.text, text.text)
            let lines = []
            for (let i = 1; i <= 20; ++i)
                lines.push("Me: line " + i + (i === 3 ? " I'll send them" : ""))
            const excerpt = lines.join("\n")
            const view = createTemporaryObject(whyMaker, root, { y: 300, open: true,
                evidence: fixture.evidence("Anna", excerpt, "I'll send them") })
            const box = findChild(view, "whyExcerpt")
            tryVerify(() => box.truncated, 2000)
            const tip = cutTip(box)
            verify(tip !== null)
            tryVerify(() => tip.active, 2000)
            compare(tip.text, excerpt)
        }

        function test_screenshots() {
            why.open = true
            tryCompare(findChild(why, "whyDetails"), "opacity", 1, 3000)
            tryCompare(findChild(why, "whyChevron"), "rotation", 180, 3000)
            for (const dark of [true, false]) {
                fixture.setDark(dark)
                waitForRendering(root)
                grabImage(root).save(screenshotFolder + "/signalviews-" + (dark ? "dark" : "light") + ".png")
            }
        }

        Component {
            id: whyMaker
            WhyView { width: 600; evidence: fixture.evidence("", "", "") }
        }
        Component {
            id: menuMaker
            NotRightMenu { kind: "trip" }
        }
        Component {
            id: rowMaker
            MaybeRow { width: 600 }
        }
        Component {
            id: pickSpy
            SignalSpy { signalName: "pick" }
        }
    }
}
