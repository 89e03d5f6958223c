import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Panel

TestCase {
    id: testCase
    name: "PanelRoot"
    width: 460
    height: 900
    visible: true
    when: windowShown

    Component { id: rootComponent; PanelRoot {} }

    property var panel
    property var root

    function init() {
        panel = fixtures.context("Sure.")
        root = createTemporaryObject(rootComponent, testCase, { context: panel })
        waitForRendering(root)
    }

    function visibleChild(name) {
        const item = findChild(root, name)
        return item !== null && item.visible
    }

    function test_emptyConversationShowsSuggestions() {
        compare(panel.middlePage, "empty")
        verify(visibleChild("suggestions"))
        verify(!visibleChild("quickActions"))
        verify(!visibleChild("iconHiddenNotice"))
        verify(!visibleChild("conversation"))
        compare(findChild(root, "header").text, "Suggested")
        fixtures.setFront("Text Editor", "", "")
        tryCompare(findChild(root, "header"), "text", "Suggested for Text Editor")
    }

    function test_selectionAndHiddenIconAddTheirRows() {
        fixtures.setSelection("teh text", "Text Editor")
        panel.state.iconHidden = true
        verify(visibleChild("quickActions"))
        verify(visibleChild("iconHiddenNotice"))
        verify(visibleChild("suggestions"))
        mouseClick(findChild(root, "dismissButton"))
        compare(panel.state.iconHidden, false)
        verify(!visibleChild("iconHiddenNotice"))
    }

    function test_theSelectionChipNamesTheAppAndItsCloseButtonForgetsIt() {
        fixtures.setSelection("teh text", "Text Editor")
        tryVerify(() => findChild(root, "quickActions").item !== null)
        const actions = findChild(root, "quickActions").item
        tryCompare(findChild(actions, "selectionChip"), "text", "Selected in Text Editor")
        compare(findChild(actions, "selectedText").text, "teh text")
        mouseClick(findChild(actions, "forgetSelection"))
        compare(panel.chat.hasSelection, false)
        tryVerify(() => !visibleChild("quickActions"))
    }

    function test_theSelectionsActionsStandInThreeEqualColumnsUnderTheAppsIcon() {
        fixtures.setSelection("teh text", "Text Editor")
        tryVerify(() => findChild(root, "quickActions").item !== null)
        const actions = findChild(root, "quickActions").item
        compare(findChild(actions, "selectionAppIcon").desktopId, "org.example.App")
        const grid = findChild(actions, "selectionActions")
        waitForRendering(grid)
        const buttons = []
        for (let i = 0; i < grid.children.length; ++i)
            if (grid.children[i].objectName === "selectionAction")
                buttons.push(grid.children[i])
        compare(buttons.map(b => b.text), ["Rewrite", "Fix", "Translate", "Shorter", "Explain", "Reply"])
        for (let i = 0; i < buttons.length; ++i) {
            fuzzyCompare(buttons[i].width, (grid.width - 2 * grid.columnSpacing) / 3, 1, buttons[i].text)
            fuzzyCompare(buttons[i].x, buttons[i % 3].x, 1, buttons[i].text)
            verify(buttons[i].x + buttons[i].width <= grid.width + 0.5, buttons[i].text)
        }
        verify(buttons[3].y > buttons[0].y, "two rows of three")
    }

    function test_turnsShowTheThreadAndTheBigWindowButton() {
        fixtures.addTurn("hello", "Hi there", true)
        compare(panel.middlePage, "conversation")
        verify(visibleChild("conversation"))
        verify(!visibleChild("suggestions"))
        const big = findChild(root, "bigWindowButton")
        verify(!big.enabled)
        compare(big.help, "After this answer, the conversation can move to the big window")
    }

    function test_slashDraftShowsQuickCommandsOverEverything() {
        fixtures.addTurn("hello", "Hi there", false)
        panel.state.showHistory = true
        panel.chat.draft = "/se"
        compare(panel.middlePage, "quickCommands")
        verify(visibleChild("quickCommands"))
        verify(!visibleChild("conversation"))
        verify(!visibleChild("history"))
        panel.chat.draft = "se"
        compare(panel.middlePage, "history")
        verify(visibleChild("history"))
        panel.state.showHistory = false
        verify(visibleChild("conversation"))
    }

    function test_pagesNotShownAtOpeningAreMadeWhenFirstShownAndKept() {
        compare(panel.middlePage, "empty")
        for (const name of ["thread", "bigWindowButton", "quickCommandList", "historyView"])
            compare(findChild(root, name), null, name + " isn't made before its page shows")
        fixtures.addTurn("hello", "Hi there", false)
        verify(visibleChild("thread"))
        panel.chat.draft = "/se"
        verify(findChild(root, "quickCommandList") !== null)
        panel.chat.draft = ""
        panel.state.showHistory = true
        verify(findChild(root, "historyView") !== null)
        panel.state.showHistory = false
        // Kept: the conversation's view is the same one, hidden pages stay made.
        verify(visibleChild("thread"))
        verify(findChild(root, "historyView") !== null)
        verify(!visibleChild("history"))
    }

    // The parts shown now and then are made when they first show, with what they show bound
    // to the panel as before, and kept once hidden again.
    function test_occasionalPartsAreMadeWhenFirstShown() {
        for (const name of ["stopButton", "dismissButton", "mentionRows"])
            compare(findChild(root, name), null, name + " isn't made before its part shows")
        compare(findChild(root, "quickActions").item, null)
        fixtures.setMeeting(true)
        verify(findChild(root, "stopButton") !== null)
        fixtures.setMeeting(false)
        verify(!visibleChild("meetingBar"))
        verify(findChild(root, "stopButton") !== null)
        fixtures.setSelection("teh text", "Text Editor")
        verify(findChild(root, "quickActions").item !== null)
        panel.state.iconHidden = true
        // The notice names the hot key as it is now, also after it changes.
        const message = findChild(root, "message")
        panel.state.shortcut = ["Ctrl", "Alt", "M"]
        verify(message.text.indexOf("Ctrl Alt M") >= 0, message.text)
        panel.state.shortcut = ["Super", "K"]
        verify(message.text.indexOf("Super K") >= 0, message.text)
    }

    function test_meetingBarAndPermissions() {
        verify(!visibleChild("meetingBar"))
        fixtures.setMeeting(true)
        verify(visibleChild("meetingBar"))
        compare(findChild(root, "status").text, "Listening\u2026")
        verify(visibleChild("permissionsCard"))
        fixtures.grantPermissions(true)
        verify(!visibleChild("permissionsCard"))
        compare(findChild(root, "permissionsCard").implicitHeight, 0)
    }

    // A long answer with the meeting bar and the permissions card showing: the panel never grows
    // past the screen's free height, the thread gives way, and the footer stays in view.
    function test_thePanelNeverGrowsPastTheScreen() {
        panel.state.maxPanelHeight = 640
        fixtures.setMeeting(true)
        let answer = ""
        for (let i = 0; i < 80; ++i)
            answer += "Line " + i + " of a long answer that goes on.\n\n"
        fixtures.addTurn("tell me everything", answer, false)
        waitForRendering(root)
        tryVerify(() => root.contentHeight > 0 && root.contentHeight <= 640, 3000, "content " + root.contentHeight)
        verify(root.implicitHeight <= 640, "panel " + root.implicitHeight)
        const footer = findChild(root, "footer")
        const bottom = footer.mapToItem(root, 0, footer.height).y
        verify(bottom <= root.implicitHeight + 1, "the footer ends at " + bottom + " of " + root.implicitHeight)
        const thread = findChild(root, "thread")
        verify(thread.height < panel.state.maxThreadHeight, "the thread gave way (" + thread.height + ")")
        verify(thread.height >= 80)
    }

    // An automation run from the panel shows while it runs, and is put away by its cross.
    function test_aRunShowsInThePanel() {
        verify(!visibleChild("runStrip"))
        panel.state.startRun("Tidy downloads")
        tryVerify(() => visibleChild("runStrip"))
        const strip = findChild(root, "runStrip").item
        compare(findChild(strip, "runTitle").text, "Running \u201CTidy downloads\u201D\u2026")
        verify(findChild(strip, "runSpinner").visible)
        mouseClick(findChild(strip, "dismissRun"))
        verify(!visibleChild("runStrip"))
    }

    // A run's outcome longer than its four lines is cut there and shows whole in a tooltip.
    function test_aLongRunOutcomeShowsWholeInATooltip() {
        panel.state.startRun("Tidy downloads")
        tryVerify(() => visibleChild("runStrip"))
        const outcome = fixtures.longText(900)
        fixtures.endRun(outcome)
        const text = findChild(findChild(root, "runStrip").item, "runText")
        tryVerify(() => text.truncated)
        const tip = findChild(text, "cutTextTip")
        verify(tip !== null, "the cut outcome has its tooltip")
        compare(tip.text, outcome)
    }

    function test_heightChangesAreReported() {
        const spy = createTemporaryObject(spyComponent, testCase, { target: panel, signalName: "sizeReported" })
        fixtures.addTurn("hello", "Hi there", false)
        tryVerify(() => spy.count > 0)
        compare(root.width, 460)
    }

    function test_footerKeysAndButtons() {
        fixtures.addTurn("hello", "Hi there", false)
        root.forceActiveFocus()
        keyClick(Qt.Key_N, Qt.ControlModifier)
        compare(panel.chat.turnCount, 0)
        panel.state.showHistory = true
        mouseClick(findChild(root, "newChatButton"))
        compare(panel.state.showHistory, false)
        mouseClick(findChild(root, "historyButton"))
        compare(panel.state.showHistory, true)
        // The places this build doesn't have are hidden, not buttons that do nothing; the big
        // window is there (this panel has one).
        for (const name of ["automationsButton", "dayButton", "dashboardButton", "settingsButton"])
            verify(!findChild(root, name).visible, name + " is hidden")
        verify(findChild(root, "bigWindowFooterButton").visible)
        const menu = panel.footer.engineMenu()
        verify(menu.every(item => item !== null && item.title !== "Engine settings\u2026"),
               "no separator and no settings item: " + JSON.stringify(menu))
        const hide = createTemporaryObject(spyComponent, testCase, { target: panel, signalName: "hideRequested" })
        mouseClick(findChild(root, "closeButton"))
        compare(hide.count, 1)
    }

    function test_engineLabelFollowsHealth() {
        const label = findChild(root, "engineLabel")
        compare(label.text, "Scripted")
        compare(findChild(root, "dot").color, Theme.green)
        fixtures.setHealth(false, "Not signed in", "Sign in with claude login")
        compare(label.text, "Not signed in")
        compare(findChild(root, "dot").color, Theme.orange)
        compare(panel.footer.engineHelp, "Sign in with claude login")
    }

    // A long engine name and the hot key's caps must not push the panel's rows past its edge:
    // one row wider than the panel widens the whole column and clips every row's right side.
    function test_everyRowFitsThePanelWidth() {
        panel.state.shortcut = ["Ctrl", "Alt", "Shift", "Space"]
        fixtures.setHealth(false, "A very long engine name that does not fit in the footer", "")
        fixtures.addTurn("hello", "Hi there", true)
        waitForRendering(root)
        for (const name of ["composer", "middle", "footer"]) {
            const row = findChild(root, name)
            verify(row !== null, name)
            const right = row.mapToItem(root, row.width, 0).x
            verify(right <= root.width, name + " ends at " + right + ", past the panel's " + root.width)
        }
        const label = findChild(root, "engineLabel")
        verify(label.truncated, "the engine's name is cut short")
    }

    // The engine's name is read whole in the 460 wide panel, also when the panel is the app's
    // window and carries the menu button: the hot key's caps make room when both can't fit.
    function test_theEngineNameIsNeverCutForTheKeyCaps_data() {
        return [
            // The caps' 10.5 size leaves them room beside "Scripted" and every button.
            { tag: "ready, every place", everyPlace: true, engine: "", summary: "", caps: true },
            { tag: "not ready, every place", everyPlace: true, engine: "", summary: "Pick an Ollama model", caps: false },
            { tag: "ready, few places", everyPlace: false, engine: "", summary: "", caps: true },
            // A short name leaves the caps room beside every button; the model's name gives way.
            { tag: "a short name and a model, every place", everyPlace: true, engine: "Ollama \u00B7 qwen2.5:7b",
              summary: "", caps: true },
        ]
    }
    function test_theEngineNameIsNeverCutForTheKeyCaps(data) {
        panel = fixtures.context("Sure.", true, false, false, data.everyPlace, data.engine)
        root = createTemporaryObject(rootComponent, testCase, { context: panel })
        panel.state.shortcut = ["Ctrl", "Alt", "Space"]
        if (data.summary !== "")
            fixtures.setHealth(false, data.summary, "")
        waitForRendering(root)
        if (data.everyPlace)
            for (const name of ["automationsButton", "dayButton", "dashboardButton", "settingsButton", "appMenuButton"])
                verify(findChild(root, name).visible, name)
        const label = findChild(root, "engineLabel")
        compare(label.text, data.summary !== "" ? data.summary : data.engine !== "" ? data.engine : "Scripted")
        const footer = findChild(root, "footer")
        if (data.engine === "")
            verify(!label.truncated, "the engine's label is cut to " + label.width + " points")
        const button = findChild(root, "engineButton")
        verify(button.width >= footer.engineNameWidth - 1.5,
               "the engine's name is cut: " + button.width + " of " + footer.engineNameWidth + " points")
        compare(findChild(root, "keycaps").visible, data.caps)
        verify(footer.mapToItem(root, footer.width, 0).x <= root.width)
    }

    // Every shown item under `item` that ends past the panel's right edge, by name or type. The
    // inside of a clipping item is its own business (a code card scrolls sideways).
    function pastTheEdge(item, found) {
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (!child || !child.visible || child.width <= 0)
                continue
            const right = child.mapToItem(root, child.width, 0).x
            if (right > root.width + 0.5)
                found.push((child.objectName || String(child)) + " ends at " + Math.round(right))
            if (!child.clip)
                pastTheEdge(child, found)
        }
        return found
    }

    // A request longer than a line wraps inside its bubble; the answer's text and a confirmation's
    // buttons stay inside the panel.
    function test_longRequestAndConfirmationWrapToThePanel() {
        const longText = "Please look through my Downloads folder and move every installer, disk image and "
            + "archive older than a month to the Trash, then tell me how much room that made on the disk"
        fixtures.addTurn(longText, "Sure, " + longText.toLowerCase() + " — here is what I found in the folder.", false)
        fixtures.addConfirmTurn(longText, "Move these 14 files from Downloads to the Trash so that the disk has room again?",
                                "You can put them back from the Trash afterwards, one by one or all together.",
                                ["/home/tester/Downloads/a-very-long-installer-name-that-goes-on-and-on-1.2.3-amd64.deb"],
                                "Move to Trash")
        waitForRendering(root)
        compare(root.width, 460)
        const problems = pastTheEdge(root, [])
        verify(problems.length === 0, problems.join("; "))

        const prompt = findChild(root, "prompt")
        verify(prompt.lineCount > 1, "the request wraps (" + prompt.lineCount + " line)")
        const bubble = findChild(root, "bubble")
        verify(bubble.mapToItem(root, 0, 0).x >= 56, "room is left on the bubble's left")
        for (const name of ["confirmButton", "cancelButton"]) {
            const button = findChild(root, name)
            verify(button !== null && button.visible, name)
            const right = button.mapToItem(root, button.width, 0).x
            verify(right <= root.width - 8, name + " ends at " + right)
        }
    }

    function openCardIn(item) {
        if (item.objectName === "openCard" && item.visible)
            return item
        const kids = Array.from(item.children)
        if (item.contentItem && item.contentItem !== item && kids.indexOf(item.contentItem) < 0)
            kids.push(item.contentItem)
        for (const kid of kids) {
            const found = openCardIn(kid)
            if (found)
                return found
        }
        return null
    }

    // A confirmation arriving in the panel leaves the keyboard with the composer: what is typed
    // stays there and its Return never answers the card; a click does, and a key once the card
    // was given the focus and had been on screen a moment.
    function test_aConfirmationInThePanelLeavesTheComposerItsKeys() {
        const field = findChild(root, "field")
        field.forceActiveFocus()
        const first = fixtures.addConfirmTurn("tidy up", "Move debian.iso to the Trash?", "", ["debian.iso"], "Move to Trash")
        waitForRendering(root)
        const card = findChild(root, "openCard").parent
        wait(card.model.keyDelay + 100)
        verify(field.activeFocus, "the composer keeps the focus")
        keyClick(Qt.Key_A)
        compare(panel.chat.draft, "a")
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Return)
        compare(first.answered, false)
        mouseClick(findChild(root, "confirmButton"))
        tryCompare(first, "answered", true)
        compare(first.answer, true)
        const second = fixtures.addConfirmTurn("and the rest", "Move backup.zip to the Trash?", "", ["backup.zip"], "Move to Trash")
        waitForRendering(root)
        const next = openCardIn(root).parent
        next.forceActiveFocus()
        wait(next.model.keyDelay + 100)
        keyClick(Qt.Key_Escape)
        tryCompare(second, "answered", true)
        compare(second.answer, false)
    }

    // A short request keeps a bubble as wide as its words.
    function test_shortRequestKeepsANarrowBubble() {
        fixtures.addTurn("hi", "Hello!", false)
        waitForRendering(root)
        const bubble = findChild(root, "bubble")
        verify(bubble.width < 80, "bubble is " + bubble.width + " wide")
        compare(findChild(root, "prompt").lineCount, 1)
    }

    Component { id: spyComponent; SignalSpy {} }

    // The panel's own "/" commands show as soon as "/" is typed (this panel's build gives none
    // of its own).
    function test_typingSlashShowsTheQuickCommands() {
        panel = fixtures.context("Sure.", false, true)
        root = createTemporaryObject(rootComponent, testCase, { context: panel })
        waitForRendering(root)
        const field = findChild(root, "field")
        field.forceActiveFocus()
        keyClick("/")
        compare(panel.middlePage, "quickCommands")
        verify(visibleChild("quickCommands"))
        const titles = panel.quickCommands.map(c => c.title)
        // A bare slash: the fixed commands under their header, New chat left for its name, and
        // no "↩" since Return runs nothing yet.
        verify(titles.indexOf("New chat") < 0, JSON.stringify(titles))
        verify(titles.indexOf("Empty clipboard") >= 0, JSON.stringify(titles))
        compare(findChild(root, "quickCommandsHeader").text, "Quick commands")
        verify(!findChild(root, "quickCommandRow0").first)
        keyClick("n"); keyClick("e"); keyClick("w")
        compare(panel.quickCommands.map(c => c.title), ["New chat"])
        // With words, the first row is the one Return runs.
        tryVerify(() => findChild(root, "quickCommandRow0") && findChild(root, "quickCommandRow0").first)
        keyClick("z"); keyClick("q")
        compare(findChild(root, "quickCommandsHeader").text,
                "No quick command matches \u2014 press \u21A9 to ask Mivel instead")
    }

    // A command whose title is longer than the panel is wide keeps its row inside the panel: the
    // title is cut, shows whole in a tooltip, and the "↩" cap stays in the row.
    function test_aLongCommandStaysInsideItsRow() {
        const field = findChild(root, "field")
        field.forceActiveFocus()
        for (const key of "/quarterly")
            keyClick(key)
        tryVerify(() => findChild(root, "quickCommandRow0") !== null && findChild(root, "quickCommandRow0").first)
        const row = findChild(root, "quickCommandRow0")
        waitForRendering(root)
        const title = findChild(row, "quickCommandTitle")
        tryVerify(() => title.truncated)
        verify(findChild(title, "cutTextTip") !== null, "the cut title has its tooltip")
        for (const name of ["quickCommandTitle", "quickCommandSubtitle", "returnKeycap"]) {
            const part = findChild(row, name)
            const right = part.mapToItem(row, part.width, 0).x
            verify(right <= row.width + 0.5, name + " ends at " + right + " of " + row.width)
        }
    }

    // The undo bar stays while the pointer rests on it, and nothing under the pointer moves when
    // it goes: the footer keeps its place until the pointer leaves the panel.
    function test_nothingMovesUnderThePointer() {
        fixtures.addChangeTurn("tidy up", "Moved 1 item to the Trash")
        const bar = findChild(root, "undoBar")
        tryVerify(() => bar.shown)
        waitForRendering(root)
        const button = findChild(root, "undoBarButton")
        const onBar = button.mapToItem(root, button.width / 2, button.height / 2)
        mouseMove(root, onBar.x, onBar.y)
        tryVerify(() => panel.undoBar.held)

        const gear = findChild(root, "newChatButton")
        const before = gear.mapToItem(root, 0, 0).y
        const moveTo = gear.mapToItem(root, gear.width / 2, gear.height / 2)
        mouseMove(root, moveTo.x, moveTo.y) // off the bar, still on the panel
        tryVerify(() => !panel.undoBar.held)
        panel.undoBar.dismiss()
        tryVerify(() => !bar.visible)
        waitForRendering(root)
        compare(gear.mapToItem(root, 0, 0).y, before)

        // Once the pointer has left, the panel fits its content again.
        mouseMove(testCase, testCase.width / 2, testCase.height - 2)
        tryVerify(() => gear.mapToItem(root, 0, 0).y < before)
    }

    // A paste too long for the field is attached as a text file; the field stays as it was.
    function test_aHugePasteIsAttachedNotTyped() {
        const field = findChild(root, "field")
        field.forceActiveFocus()
        keyClick("h"); keyClick("i")
        fixtures.setClipboard(fixtures.longText(200000))
        keyClick(Qt.Key_V, Qt.ControlModifier)
        compare(panel.chat.draft, "hi")
        compare(panel.chat.attachments.length, 1)
        verify(panel.chat.attachments[0].indexOf("Pasted text ") >= 0, panel.chat.attachments[0])
        // A short paste goes into the field as usual.
        fixtures.setClipboard(" there")
        keyClick(Qt.Key_V, Qt.ControlModifier)
        compare(panel.chat.draft, "hi there")
        compare(panel.chat.attachments.length, 1)
    }
}
