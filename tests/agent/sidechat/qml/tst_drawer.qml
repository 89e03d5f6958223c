import QtQuick
import QtTest
import Mivel.Ui
import Mivel.SideChat

// The drawer: its empty state, header keys, composer, and what it shows while the agent works
// and when an answer has come in.
Item {
    id: host
    width: 600
    height: 760

    property QtObject side: null

    Component {
        id: drawerMaker
        SideChatDrawer {
            width: 420
            height: 720
        }
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function findAll(item, name, found) {
        if (!item)
            return found
        if (item.objectName === name && item.visible)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, found)
        return found
    }

    TestCase {
        id: test
        name: "SideChatDrawer"
        when: windowShown

        property var drawer: null

        function make(section, properties) {
            host.side = fixtures.makeSide()
            const props = Object.assign({ side: host.side, section: section }, properties || {})
            drawer = createTemporaryObject(drawerMaker, host, props)
            verify(drawer)
            return drawer
        }
        function finishAnswer() {
            fixtures.release(host.side)
            tryCompare(drawer.model, "running", false)
        }

        function test_emptyConversationWithoutSavedChats() {
            make("health")
            compare(find(drawer, "emptyTitle").text, "Ask about Health")
            const suggestions = findAll(drawer, "suggestion", [])
            compare(suggestions.length, 3)
            compare(suggestions[0].text, "Why is my recovery where it is?")
            verify(!find(drawer, "recent").visible)
            // Only the Close key in the header.
            verify(!find(drawer, "newChatKey").visible)
            verify(!find(drawer, "openInChatsKey").visible)
            verify(find(drawer, "closeKey").visible)
            compare(find(drawer, "closeKey").Accessible.name, "Close (Esc)")
            compare(find(drawer, "subtitle").text, "On Health")
            compare(find(drawer, "field").placeholderText, "Ask about health\u2026")
        }

        // The request's text is drawn at 13.5: laid out at 14, the field drawn scaled down, and
        // the field ends before the send key however long the draft.
        function test_theFieldDrawsItsTextAtItsHalfSize() {
            make("health")
            const box = find(drawer, "composerField")
            const text = find(drawer, "field")
            compare(text.font.pixelSize * box.scale, 13.5)
            host.side.chat.draft = "a question long enough to wrap onto a second line of the drawer's field, and more"
            waitForRendering(drawer)
            const send = find(drawer, "sendKey")
            const right = box.mapToItem(drawer, box.width, 0).x
            verify(right <= send.mapToItem(drawer, 0, 0).x + 0.5, "the field ends at " + right)
            verify(text.lineCount >= 2)
            // The box holds what is drawn: the lines, and 7 above and below.
            const drawn = box.mapToItem(drawer, 0, box.height).y - box.mapToItem(drawer, 0, 0).y
            fuzzyCompare(box.parent.height, drawn, 0.5)
        }

        function test_theComposerTakesTheFocus() {
            make("today")
            tryVerify(() => drawer.typing)
            find(drawer, "closeKey").forceActiveFocus()
            verify(!drawer.typing)
            host.side.show() // any show asks for the focus again
            tryVerify(() => drawer.typing)
        }

        function test_aSuggestionAsksWithThePagesContext() {
            make("trips")
            const suggestions = findAll(drawer, "suggestion", [])
            mouseClick(suggestions[1])
            tryVerify(() => find(drawer, "thread") !== null)
            verify(find(drawer, "emptyState") === null)
            tryVerify(() => fixtures.lastRequest(host.side).prompt === "When is my next flight?")
            verify(fixtures.lastRequest(host.side).system.indexOf(
                       "Standing instructions for this run: The user is asking from the Trips section") >= 0)
            finishAnswer()
        }

        function test_whileTheAgentWorks() {
            make("mac")
            mouseClick(findAll(drawer, "suggestion", [])[0])
            tryCompare(drawer.model, "running", true)
            compare(find(drawer, "subtitle").text, "Thinking\u2026")
            verify(find(drawer, "orb").busy)
            compare(find(drawer, "sendKey").text, "Stop")
            verify(find(drawer, "sendKey").enabled)
            verify(find(drawer, "newChatKey").visible)
            verify(find(drawer, "openInChatsKey").visible)
            verify(!find(drawer, "openInChatsKey").enabled)
            compare(find(drawer, "openInChatsKey").opacity, 0.4)
            tryCompare(find(drawer, "idleBorder"), "opacity", 0)
            const rim = find(drawer, "rimLoader")
            tryCompare(rim, "opacity", 1)
            verify(rim.item && !rim.item.still)
            verify(findAll(drawer, "sparkDots", []).length === 1)
            // The send key stops the run.
            mouseClick(find(drawer, "sendKey"))
            tryCompare(drawer.model, "running", false)
            compare(find(drawer, "sendKey").text, "Send")
        }

        function test_whenTheAnswerComesInTheSheenCrossesOnce() {
            make("health")
            compare(findAll(drawer, "sweep", []).length, 0)
            mouseClick(findAll(drawer, "suggestion", [])[2])
            tryCompare(drawer.model, "running", true)
            finishAnswer()
            compare(drawer.model.answers, 1)
            compare(findAll(drawer, "sweep", []).length, 1)
            const sweep = findAll(drawer, "sweep", [])[0]
            verify(sweep.on)
            compare(find(drawer, "subtitle").text, "On Health")
            tryCompare(find(drawer, "rimLoader"), "active", false)
            tryCompare(find(drawer, "idleBorder"), "opacity", 0.5)
            verify(find(drawer, "openInChatsKey").enabled)
            compare(findAll(drawer, "sparkDots", []).length, 0)
        }

        function test_stillDrawingShowsNoSheenAndAStillRim() {
            make("health")
            drawer.Design.still = true
            mouseClick(findAll(drawer, "suggestion", [])[0])
            tryCompare(drawer.model, "running", true)
            const rim = find(drawer, "rimLoader")
            verify(rim.item.still)
            finishAnswer()
            compare(drawer.model.answers, 1)
            compare(findAll(drawer, "sweep", []).length, 0)
        }

        // The request is typed at 13.5: the field is laid out at 14 and drawn scaled down, and
        // as drawn it stays inside the composer, growing with its lines.
        function test_theFieldIsDrawnAtItsSize() {
            make("work")
            const field = find(drawer, "field")
            const origin = field.mapToItem(null, 0, 0)
            const drawnScale = (field.mapToItem(null, 100, 0).x - origin.x) / 100
            fuzzyCompare(field.font.pixelSize * drawnScale, 13.5, 1e-6)
            const composer = find(drawer, "composer")
            const oneLine = composer.height
            field.forceActiveFocus()
            for (let i = 0; i < 3; ++i) {
                keyClick("a")
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
            }
            tryVerify(() => composer.height > oneLine)
            const drawn = field.mapToItem(composer, 0, 0, field.width, field.height)
            verify(drawn.x >= 0 && drawn.x + drawn.width <= composer.width + 0.5, "inside the composer across")
            verify(drawn.y >= 0 && drawn.y + drawn.height <= composer.height + 0.5, "inside the composer down")
        }

        function test_aBlankDraftIsNotReady() {
            make("work")
            const field = find(drawer, "field")
            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_Space)
            compare(host.side.chat.draft, " \n ")
            verify(!find(drawer, "sendKey").enabled)
            compare(find(drawer, "sendKey").opacity, 0.35)
            keyClick(Qt.Key_Return)
            compare(host.side.chat.turnCount, 0)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.side.chat.turnCount, 0)
        }

        function test_returnSendsTheDraft() {
            make("work")
            const field = find(drawer, "field")
            field.forceActiveFocus()
            keyClick("W")
            keyClick("h")
            keyClick("o")
            verify(find(drawer, "sendKey").enabled)
            keyClick(Qt.Key_Return)
            compare(host.side.chat.turnCount, 1)
            compare(field.text, "")
            tryVerify(() => fixtures.lastRequest(host.side).prompt === "Who")
            finishAnswer()
        }

        function test_shiftEnterStartsALineLikeShiftReturn() {
            make("work")
            const field = find(drawer, "field")
            field.forceActiveFocus()
            keyClick("A")
            keyClick(Qt.Key_Enter, Qt.ShiftModifier | Qt.KeypadModifier)
            keyClick("B")
            compare(host.side.chat.turnCount, 0)
            compare(host.side.chat.draft, "A\nB")
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            compare(host.side.chat.turnCount, 1)
            finishAnswer()
        }

        function test_ctrlReturnPressesTheSendKey() {
            make("work")
            find(drawer, "field").forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.side.chat.turnCount, 1)
            finishAnswer()
        }

        function test_voiceOffLeavesNoDictationKey() {
            make("home")
            verify(find(drawer, "dictationKey").visible)
            compare(find(drawer, "dictationKey").symbol, "mic")
            compare(find(drawer, "dictationKey").help, "Talk")
            mouseClick(find(drawer, "dictationKey"))
            compare(find(drawer, "dictationKey").symbol, "waveform")
            compare(find(drawer, "dictationKey").help, "Stop listening")
            fixtures.setVoice(host.side, false)
            verify(!find(drawer, "dictationKey").visible)
        }

        function test_recentChatsAndChoosingOne() {
            host.side = fixtures.makeSide()
            fixtures.setSaved(host.side, ["One", "Two", "Three", "Four", "Five"])
            host.side.show()
            drawer = createTemporaryObject(drawerMaker, host, { side: host.side, section: "life" })
            verify(find(drawer, "recent").visible)
            const rows = findAll(drawer, "recentRow", [])
            compare(rows.length, 4)
            compare(rows[0].title, "One")
            compare(rows[0].when, "1 minute ago")
            compare(rows[3].title, "Four")
            mouseClick(rows[1])
            tryVerify(() => find(drawer, "thread") !== null)
            compare(host.side.chat.turnCount, 1)
            verify(find(drawer, "newChatKey").visible)
        }

        function test_newChatAndOpenInChats() {
            make("health")
            mouseClick(findAll(drawer, "suggestion", [])[1])
            tryCompare(drawer.model, "running", true)
            finishAnswer()
            mouseClick(find(drawer, "openInChatsKey"))
            compare(fixtures.adopted(host.side), 1)
            verify(!host.side.open)
            tryVerify(() => find(drawer, "emptyState") !== null)

            mouseClick(findAll(drawer, "suggestion", [])[0])
            tryCompare(drawer.model, "running", true)
            finishAnswer()
            mouseClick(find(drawer, "newChatKey"))
            compare(host.side.chat.turnCount, 0)
            tryVerify(() => find(drawer, "emptyState") !== null)
            verify(!find(drawer, "newChatKey").visible)
        }
    }
}
