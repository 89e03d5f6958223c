import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Brief

Item {
    id: root
    width: 640
    height: 720

    Rectangle { anchors.fill: parent; color: Theme.windowFill }

    Column {
        id: list
        x: 20; y: 20
        width: 600
        spacing: 4
        BriefPromiseRow { id: first; width: parent.width; row: fixture.row("I'll send you the deck tonight", "Anna Rossi", "great, thanks!") }
        BriefPromiseRow { id: second; width: parent.width; row: fixture.row("(2) I will book the table for Friday", "", "") }
    }

    TestCase {
        name: "BriefPromiseRow"
        when: windowShown

        function init() { fixture.setDark(true) }

        function test_texts() {
            compare(findChild(first, "mainText").text, "Send Anna the deck tonight")
            compare(findChild(first, "replyLine").text, "Anna replied: great, thanks!")
            verify(findChild(first, "sourceLine").text.startsWith("You said this · to Anna Rossi · Messages · "))
            compare(findChild(second, "mainText").text, "Book the table for Friday")
            verify(!findChild(second, "replyLine").visible)
            compare(findChild(second, "mainText").textFormat, Text.PlainText)
        }

        // A row too narrow for its lines names what they cut in the help its line shows on hover.
        function test_aCutLineShowsWholeInTheHelp() {
            const row = createTemporaryObject(foundRowMaker, root, { x: 20, y: 20, width: 260, help: "Click to see what was said" })
            const source = findChild(row, "sourceLine")
            tryVerify(() => source.truncated, 3000)
            const help = findChild(row, "foldHelp")
            verify(help.text.indexOf(source.text) >= 0, help.text)
            verify(help.text.endsWith("Click to see what was said"), help.text)
            row.width = 1200
            tryVerify(() => !source.truncated, 3000)
            compare(help.text, "Click to see what was said")
        }

        function test_foldingOutShowsThePromiseCard() {
            const row = createTemporaryObject(foundRowMaker, root, { x: 20, y: 20 })
            verify(findChild(row, "settleButtons").visible)
            compare(findChild(row, "promiseCard"), null)
            mouseClick(findChild(row, "foldButton"), 20, 8)
            verify(row.open)
            verify(!findChild(row, "settleButtons").visible)
            tryVerify(() => findChild(row, "promiseCard") !== null, 3000)
            const card = findChild(row, "promiseCard")
            verify(card.visible)
            verify(card.animated)
            // Its parts come in one after another, then stand in this order.
            tryCompare(card, "revealed", 4, 3000)
            const parts = ["header", "facts", "promiseBox", "why", "actions"].map(name => findChild(card, name))
            for (let i = 0; i < parts.length; ++i) {
                verify(parts[i].visible, "part " + i)
                tryCompare(parts[i], "opacity", 1, 3000)
                if (i > 0)
                    verify(parts[i].y > parts[i - 1].y, "part " + i + " below part " + (i - 1))
            }
            compare(findChild(card, "title").text, "Marco")
            compare(findChild(card, "taskLine").text, "Call <b>the bank</b>")
            const taskLine = findChild(card, "taskLine")
            compare((taskLine.label || taskLine).textFormat, Text.PlainText)
            compare(findChild(card, "ownWords").text, "In your words: “I'll call <b>the bank</b>”")
            compare(findChild(card, "why").open, false)
            // Inset 12 on the row's rounded shape, which takes the card's whole height.
            const details = findChild(row, "details")
            const corner = card.mapToItem(details, 0, 0)
            compare(corner.x, 12)
            compare(corner.y, 12)
            tryCompare(details, "implicitHeight", card.implicitHeight + 24, 3000)
            // While it folds out the row holds all of what is shown of its details (a row
            // shorter than them cuts the card's buttons off from clicks).
            for (let t = 0; t < 3000 && details.parent.height !== details.implicitHeight; t += 10) {
                const bottom = details.parent.mapToItem(row, 0, details.parent.height).y
                verify(row.height >= bottom - 0.5, "row " + row.height + " over details to " + bottom)
                wait(10)
            }
            tryCompare(details.parent, "height", details.implicitHeight, 3000)
            verify(row.height > details.mapToItem(row, 0, 0).y + details.height)
            mouseClick(findChild(row, "foldButton"), 20, 8)
            verify(!row.open)
            tryVerify(() => findChild(row, "promiseCard") === null, 3000)
            verify(findChild(row, "settleButtons").visible)
        }

        function test_doneOnTheCardTakesTheRowAway() {
            const row = createTemporaryObject(foundRowMaker, root, { x: 20, y: 20 })
            const marks = fixture.marks
            const cardMarks = fixture.cardMarks
            const offers = fixture.offers
            mouseClick(findChild(row, "foldButton"), 20, 8)
            tryVerify(() => findChild(row, "promiseCard") !== null, 3000)
            const card = findChild(row, "promiseCard")
            tryCompare(card, "revealed", 4, 3000)
            const done = findChild(card, "doneButton")
            tryCompare(findChild(card, "actions"), "opacity", 1, 3000)
            // Clicked once the row has folded all the way out.
            const details = findChild(row, "details")
            tryCompare(details.parent, "height", details.implicitHeight, 3000)
            mouseClick(done)
            // The card keeps the verdict; the row records none and offers no undo.
            compare(fixture.cardMarks, cardMarks + 1)
            compare(fixture.marks, marks)
            compare(findChild(card, "noteText").text, "Marked done.")
            verify(!row.gone)
            tryVerify(() => row.gone, 3000)
            tryVerify(() => !row.visible, 3000)
            compare(fixture.offers, offers)
        }

        function test_doneHidesTheRowAndUndoBringsItBack() {
            const row = createTemporaryObject(rowMaker, root, { x: 20, y: 250 })
            const marks = fixture.marks
            const reloads = fixture.reloads
            mouseClick(findChild(row, "doneButton"))
            compare(fixture.marks, marks + 1)
            compare(fixture.reloads, reloads + 1)
            compare(fixture.lastOfferTitle(), "Call <b>the bank</b> — done")
            verify(row.gone)
            tryCompare(row, "implicitHeight", 0, 3000)
            tryVerify(() => !row.visible, 3000)
            fixture.undoLast()
            compare(fixture.marks, marks)
            verify(!row.gone)
            // Back at once, with no leaving movement to wait for.
            verify(row.visible)
            verify(row.implicitHeight > 20)
        }

        function test_notNeededNamesItsVerdict() {
            const row = createTemporaryObject(rowMaker, root, { x: 20, y: 250 })
            mouseClick(findChild(row, "notNeededButton"))
            compare(fixture.lastOfferTitle(), "Call <b>the bank</b> — not needed")
        }

        function test_screenshots() {
            // One row folded out, one folded.
            if (!first.open)
                first.row.toggleOpen()
            verify(!second.open)
            tryVerify(() => findChild(first, "promiseCard") !== null, 3000)
            const card = findChild(first, "promiseCard")
            tryCompare(card, "revealed", 4, 3000)
            tryCompare(findChild(card, "actions"), "opacity", 1, 3000)
            const details = findChild(first, "details")
            tryCompare(details.parent, "height", details.implicitHeight, 3000)
            for (const dark of [true, false]) {
                fixture.setDark(dark)
                waitForRendering(root)
                grabImage(root).save(screenshotFolder + "/briefpromiserow-" + (dark ? "dark" : "light") + ".png")
            }
        }

        Component {
            id: foundRowMaker
            BriefPromiseRow {
                width: 600
                row: fixture.row("I'll call <b>the bank</b>", "Marco", "", "Marco: can you call them?\nMe: I'll call <b>the bank</b>")
            }
        }

        Component {
            id: rowMaker
            BriefPromiseRow { width: 600; row: fixture.row("I'll call <b>the bank</b>", "Marco", "") }
        }
    }
}
