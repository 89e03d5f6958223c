import QtQuick
import QtTest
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
        mouseClick(findChild(root, "automationsButton")) // no automations in this build
        compare(panel.state.showAutomations, false)
        const hide = createTemporaryObject(spyComponent, testCase, { target: panel, signalName: "hideRequested" })
        mouseClick(findChild(root, "closeButton"))
        compare(hide.count, 1)
    }

    function test_engineLabelFollowsHealth() {
        const label = findChild(root, "engineLabel")
        compare(label.text, "Scripted")
        compare(findChild(root, "dot").color, "#34c759")
        fixtures.setHealth(false, "Not signed in", "Sign in with claude login")
        compare(label.text, "Not signed in")
        compare(findChild(root, "dot").color, "#ff9500")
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

    Component { id: spyComponent; SignalSpy {} }
}
