import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Brief

Item {
    id: root
    width: 640
    height: 360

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

        function test_foldingOutShowsTheLineAsSaid() {
            const row = createTemporaryObject(rowMaker, root, { x: 20, y: 250 })
            verify(findChild(row, "settleButtons").visible)
            verify(!findChild(row, "details").visible || findChild(row, "details").opacity === 0)
            mouseClick(findChild(row, "foldButton"), 20, 8)
            verify(row.open)
            verify(!findChild(row, "settleButtons").visible)
            tryCompare(findChild(row, "details"), "opacity", 1, 3000)
            compare(findChild(row, "saidLine").text, "“I'll call <b>the bank</b>”")
            compare(findChild(row, "saidLine").textFormat, Text.PlainText)
            mouseClick(findChild(row, "foldButton"), 20, 8)
            verify(!row.open)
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
            for (const dark of [true, false]) {
                fixture.setDark(dark)
                waitForRendering(root)
                grabImage(root).save(screenshotFolder + "/briefpromiserow-" + (dark ? "dark" : "light") + ".png")
            }
        }

        Component {
            id: rowMaker
            BriefPromiseRow { width: 600; row: fixture.row("I'll call <b>the bank</b>", "Marco", "") }
        }
    }
}
