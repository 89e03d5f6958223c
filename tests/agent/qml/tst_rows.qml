import QtQuick
import QtTest
import Mivel.Agent

TestCase {
    id: testCase
    name: "DoneStorageActivityErrorRows"
    width: 420
    height: 400
    visible: true
    when: windowShown

    QtObject {
        id: fakeChat
        property int putBacks: 0
        property bool works: true
        function putBack(done) {
            putBacks += 1
            fixtures.putBack(done, works, works ? "Put back how it was" : "The Trash was emptied")
        }
    }

    Component { id: doneComponent; DoneCard { width: 400; chat: fakeChat } }
    Component { id: storageComponent; StorageCard { width: 400 } }
    Component { id: activityComponent; ActivityRow { width: 400 } }
    Component { id: errorComponent; ErrorRow { width: 400 } }

    function test_doneWithoutUndo() {
        var card = createTemporaryObject(doneComponent, testCase,
                                         { doneState: fixtures.done("Volume set", "40 %", false) })
        compare(findChild(card, "firstLine").text, "Volume set")
        compare(findChild(card, "secondLine").text, "40 %")
        verify(!findChild(card, "undoButton").visible)
    }

    function test_undoPutsBack() {
        fakeChat.putBacks = 0
        fakeChat.works = true
        var card = createTemporaryObject(doneComponent, testCase,
                                         { doneState: fixtures.done("Desktop cleared", "3 files", true) })
        waitForRendering(card)
        var undo = findChild(card, "undoButton")
        verify(undo.visible)
        mouseClick(undo)
        compare(fakeChat.putBacks, 1)
        tryCompare(card, "putBack", true)
        compare(findChild(card, "firstLine").text, "Put back how it was")
        compare(findChild(card, "secondLine").text, "Desktop cleared — undone")
        compare(findChild(card, "symbol").name, "arrow.uturn.backward.circle.fill")
        verify(!undo.visible)
    }

    // The dot stands between a detail and the undo; with no detail the undo stands alone.
    function test_undoSeparatorOnlyAfterADetail() {
        var cases = [{ detail: "3 files", dot: true }, { detail: "", dot: false }]
        for (var i = 0; i < cases.length; ++i) {
            var card = createTemporaryObject(doneComponent, testCase,
                                             { doneState: fixtures.done("Added “Dentist” to your calendar",
                                                                        cases[i].detail, true) })
            waitForRendering(card)
            verify(findChild(card, "undoButton").visible)
            compare(findChild(card, "undoSeparator").visible, cases[i].dot, "detail: " + cases[i].detail)
        }
    }

    function test_failedPutBackKeepsTheButton() {
        fakeChat.works = false
        var card = createTemporaryObject(doneComponent, testCase,
                                         { doneState: fixtures.done("Desktop cleared", "3 files", true) })
        waitForRendering(card)
        mouseClick(findChild(card, "undoButton"))
        tryCompare(findChild(card, "failureLine"), "visible", true)
        compare(findChild(card, "failureLine").text, "The Trash was emptied")
        verify(findChild(card, "undoButton").visible)
        compare(findChild(card, "symbol").name, "checkmark.circle.fill")
    }

    function test_storageBar() {
        var GB = 1000000000
        var card = createTemporaryObject(storageComponent, testCase,
                                         { storage: { volume: "Data", total: 500 * GB, available: 40 * GB } })
        waitForRendering(card)
        var free = findChild(card, "freeText")
        compare(free.text, "40 GB free of 500 GB")
        // At its half size: laid out a pixel up and scaled down.
        compare(free.label.font.pixelSize * free.label.scale, 11.5)
        var track = findChild(card, "track")
        fuzzyCompare(findChild(card, "fill").width, track.width * 0.92, 0.5)
        verify(card.model.nearlyFull)
        card.storage = { volume: "Data", total: 0, available: 0 }
        compare(findChild(card, "fill").width, 0)
    }

    function test_activitySpinnerThenMark() {
        var state = fixtures.activity("find_files")
        var row = createTemporaryObject(activityComponent, testCase, { activity: state })
        verify(findChild(row, "spinner").visible)
        verify(!findChild(row, "mark").visible)
        verify(findChild(row, "title").text.length > 0)
        fixtures.finish(state, true)
        tryCompare(findChild(row, "mark"), "visible", true)
        compare(findChild(row, "mark").name, "xmark")
        verify(!findChild(row, "spinner").visible)
    }

    // The failure's words at their half size, wrapping inside the row at the width it is given.
    function test_errorTextAtItsSize() {
        var row = createTemporaryObject(errorComponent, testCase,
                                        { message: "The engine stopped answering. ".repeat(12) })
        waitForRendering(row)
        var text = findChild(row, "message")
        fuzzyCompare(text.font.pixelSize * text.scale, 12.5, 0.01)
        var box = text.mapToItem(row, 0, 0, text.width, text.height)
        verify(text.lineCount > 1)
        verify(box.x + box.width <= row.width - 10 + 0.5, "inside the row")
        verify(box.y + box.height <= row.height - 10 + 0.5, "inside the row")
        // Drawn scaled, it still selects under the pointer: a drag over half the first line.
        mouseDrag(text, 1, 6, text.width / 2, 0)
        verify(text.selectedText.length > 4, text.selectedText)
        verify(text.text.startsWith(text.selectedText), text.selectedText)
    }

    function test_errorTextCanBeSelected() {
        var message = "The engine stopped answering. ".repeat(12)
        var row = createTemporaryObject(errorComponent, testCase, { message: message })
        waitForRendering(row)
        var text = findChild(row, "message")
        compare(text.text, message)
        verify(text.lineCount > 1)
        text.selectAll()
        compare(text.selectedText, message)
    }

    // The loader a cut text declares for its tooltip; null when it has none.
    function cutTip(text) {
        for (let i = 0; i < text.children.length; ++i)
            if (text.children[i].cut !== undefined)
                return text.children[i]
        return null
    }

    // In a narrow card a long detail and a long activity title are cut with "…" and show whole in
    // a tooltip; the undo stays whole beside the detail.
    function test_cutTextsShowWholeInATip() {
        const detail = "Moved 14 files from Downloads, Desktop and Documents to the Trash"
        const card = createTemporaryObject(doneComponent, testCase,
                                           { width: 220, doneState: fixtures.done("Desktop cleared", detail, true) })
        waitForRendering(card)
        const line = findChild(card, "secondLine")
        tryVerify(() => line.truncated, 2000, "the detail is cut")
        const tip = cutTip(line)
        verify(tip, "the detail has a tooltip")
        tryVerify(() => tip.active, 2000)
        compare(tip.text, detail)
        const undo = findChild(card, "undoButton")
        verify(undo.x + undo.width <= card.width, "the undo inside the card")
        verify(line.x + line.width <= undo.x, "the detail before the undo, not under it")

        const state = fixtures.activity("find_files")
        const row = createTemporaryObject(activityComponent, testCase, { width: 90, activity: state })
        waitForRendering(row)
        const title = findChild(row, "title")
        tryVerify(() => title.truncated, 2000, "the title is cut")
        const titleTip = cutTip(title)
        verify(titleTip, "the title has a tooltip")
        tryVerify(() => titleTip.active, 2000)
        compare(titleTip.text, title.text)
    }

    // The done card's second and third lines are drawn 11.5 pixels high, not at the whole 12.
    function test_doneCardLinesAtTheirSize() {
        fakeChat.works = false
        const card = createTemporaryObject(doneComponent, testCase,
                                           { doneState: fixtures.done("Desktop cleared", "3 files", true) })
        waitForRendering(card)
        mouseClick(findChild(card, "undoButton"))
        tryCompare(findChild(card, "failureLine"), "visible", true)
        for (const name of ["secondLine", "failureLine"]) {
            const text = findChild(card, name)
            fuzzyCompare(text.label.font.pixelSize * text.label.scale, 11.5, 0.01, name)
        }
        const undoText = findChild(card, "undoButton").contentItem
        fuzzyCompare(undoText.label.font.pixelSize * undoText.label.scale, 11.5, 0.01, "the undo")
    }
}
