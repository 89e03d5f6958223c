import QtQuick
import QtTest
import Mivel.Agent

TestCase {
    id: testCase
    name: "HistoryView"
    width: 480
    height: 520
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        HistoryView { width: 460; maxListHeight: 400 }
    }

    function init() {
        fixtures.resetChat()
    }

    function makeView(chats, actions, showsActivity) {
        var view = createTemporaryObject(viewComponent, testCase,
                                         { history: fixtures.history(chats, actions), showsActivity: showsActivity })
        waitForRendering(view)
        return view
    }

    function test_noChatsYet() {
        var view = makeView([], [], false)
        compare(findChild(view, "chatsEmptyText").text, "No conversations yet.")
        verify(findChild(view, "chatsEmptyText").visible)
        verify(findChild(view, "searchField").visible)
        compare(findChild(view, "chats").height, 10)
    }

    function test_searchingAnswers() {
        var view = makeView([{ title: "Trip to Rome", answer: "Two flights found", turns: 1 },
                             { title: "Disk space", answer: "40 GB in Downloads", turns: 2 }], [], false)
        var chats = findChild(view, "chats")
        compare(chats.count, 2)
        compare(chats.height, 46 * 2 + 10)
        var search = findChild(view, "searchField")
        mouseClick(search)
        keyClick(Qt.Key_F); keyClick(Qt.Key_L); keyClick(Qt.Key_I)
        compare(view.history.query, "fli")
        compare(chats.count, 1)
        compare(chats.itemAtIndex(0).title, "Trip to Rome")
        verify(chats.itemAtIndex(0).subtitle.endsWith(" \u00b7 1 message"))
        keyClick(Qt.Key_Z)
        compare(chats.count, 0)
        compare(findChild(view, "chatsEmptyText").text, "Nothing matches.")
    }

    function test_clickingARowOpensItAndClosesTheHistory() {
        var view = makeView([{ title: "Trip to Rome", answer: "Two flights", turns: 3 }], [], false)
        var closing = signalSpy.createObject(testCase, { target: view, signalName: "closeRequested" })
        var row = findChild(view, "chats").itemAtIndex(0)
        mouseClick(row, 40, row.height / 2)
        compare(closing.count, 1)
        compare(fixtures.panelTurns(), 3)
    }

    function test_hoveringShowsDeleteWhichRemovesTheRowAndEmptiesThePanel() {
        var view = makeView([{ title: "Trip to Rome", answer: "Two flights", turns: 1 },
                             { title: "Disk space", answer: "40 GB", turns: 1 }], [], false)
        var chats = findChild(view, "chats")
        chats.itemAtIndex(0).open()
        compare(fixtures.panelTurns(), 1)
        var row = chats.itemAtIndex(0)
        var remove = findChild(row, "deleteButton")
        verify(!remove.visible)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(function() { return remove.visible })
        verify(!findChild(view, "deletedBar").visible)
        mouseClick(remove)
        compare(chats.count, 1)
        compare(chats.itemAtIndex(0).title, "Disk space")
        compare(fixtures.panelTurns(), 0)
        // The delete can be taken back from the bar it leaves.
        verify(findChild(view, "deletedBar").visible)
        compare(findChild(view, "deletedText").text, "Deleted \u201cTrip to Rome\u201d")
        var undo = findChild(view, "undoDeleteButton")
        verify(undo.visible)
        mouseClick(undo)
        tryCompare(findChild(view, "deletedText"), "text", "Put back \u201cTrip to Rome\u201d")
        verify(!undo.visible)
    }

    function test_segmentsSwitchToWhatMivelDid() {
        var view = makeView([{ title: "Trip", answer: "a", turns: 1 }],
                            [{ title: "Moved notes", tool: "write_file", undoable: false }], false)
        verify(!view.history.activity.active)
        mouseClick(findChild(view, "activitySegment"))
        verify(view.showsActivity)
        verify(view.history.activity.active)
        verify(!findChild(view, "searchField").visible)
        verify(!findChild(view, "chats").visible)
        verify(findChild(view, "activityList").visible)
        mouseClick(findChild(view, "chatsSegment"))
        verify(!view.showsActivity)
        verify(!view.history.activity.active)
    }

    function test_emptyActivity() {
        var view = makeView([], [], true)
        var empty = findChild(view, "emptyText")
        verify(empty.visible)
        verify(empty.text.indexOf("Nothing yet. Every change Mivel makes") === 0)
        compare(findChild(view, "actions").height, 10)
        verify(!findChild(view, "message").visible)
    }

    function test_actionsShowUndoAndPutBack() {
        var view = makeView([], [{ title: "Wrote notes", tool: "write_file", undoable: false },
                                 { title: "Failed run", tool: "run_command", undoable: false, ok: false },
                                 { title: "Outside call", tool: "external_memory_search", undoable: false },
                                 { title: "Cleared Desktop", tool: "trash_files", undoable: true }], true)
        var actions = findChild(view, "actions")
        compare(actions.count, 4)
        var cleared = actions.itemAtIndex(0)
        compare(cleared.title, "Cleared Desktop")
        compare(findChild(cleared, "symbol").name, "trash.fill")
        verify(findChild(cleared, "undoButton").visible)
        var outside = actions.itemAtIndex(1)
        verify(!findChild(outside, "undoButton").visible)
        verify(!findChild(outside, "trailingText").visible)
        var failed = actions.itemAtIndex(2)
        compare(findChild(failed, "symbol").name, "exclamationmark.triangle.fill")
        compare(findChild(failed, "trailingText").text, "No undo")
        verify(findChild(failed, "trailingText").visible)

        var undos = fixtures.undos()
        mouseClick(findChild(cleared, "undoButton"))
        tryCompare(findChild(view, "message"), "text", "Put back: Cleared Desktop.")
        verify(findChild(view, "message").visible)
        verify(!findChild(view, "messageMark").visible, "a put-back is no error")
        compare(fixtures.undos(), undos + 1)
        cleared = actions.itemAtIndex(0)
        tryVerify(function() { return !findChild(cleared, "undoButton").visible })
        compare(findChild(cleared, "trailingText").text, "Undone")
    }

    function test_backAsksToClose() {
        var view = makeView([], [], false)
        var back = signalSpy.createObject(testCase, { target: view, signalName: "closeRequested" })
        mouseClick(findChild(view, "backButton"))
        compare(back.count, 1)
    }

    Component { id: signalSpy; SignalSpy {} }
}
