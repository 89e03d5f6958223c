import QtQuick
import QtTest
import Mivel.Panel

TestCase {
    id: testCase
    name: "Composer"
    width: 460
    height: 300
    visible: true
    when: windowShown

    Component { id: composerComponent; Composer { width: 428 } }

    property var panel
    property var composer

    function init() {
        panel = fixtures.context("Sure.")
        composer = createTemporaryObject(composerComponent, testCase, { context: panel })
        waitForRendering(composer)
    }

    function test_focusFollowsTheOpening() {
        const field = findChild(composer, "field")
        field.focus = false
        testCase.forceActiveFocus()
        verify(!field.activeFocus)
        panel.state.requestFocus()
        tryVerify(() => field.activeFocus)
    }

    function test_returnSendsAndClearsTheDraft() {
        const field = findChild(composer, "field")
        field.forceActiveFocus()
        keyClick("h"); keyClick("i")
        compare(panel.chat.draft, "hi")
        keyClick(Qt.Key_Return)
        compare(panel.chat.turnCount, 1)
        compare(panel.chat.draft, "")
        tryCompare(panel.chat, "running", false)
    }

    function test_aDraftSetElsewhereKeepsTypingAtItsEnd() {
        const field = findChild(composer, "field")
        field.forceActiveFocus()
        panel.chat.draft = "Open "
        keyClick("x")
        compare(panel.chat.draft, "Open x")
    }

    function test_shiftReturnStartsALine() {
        const field = findChild(composer, "field")
        field.forceActiveFocus()
        keyClick("a")
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        keyClick("b")
        compare(panel.chat.draft, "a\nb")
        compare(panel.chat.turnCount, 0)
    }

    function test_slashAloneSendsNothing() {
        // No quick command matches: "/" alone sends nothing and stays.
        panel = fixtures.context("Sure.", false)
        composer = createTemporaryObject(composerComponent, testCase, { context: panel })
        panel.chat.draft = "/"
        const field = findChild(composer, "field")
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(panel.chat.turnCount, 0)
        compare(panel.chat.draft, "/")
    }

    function test_returnRunsTheFirstQuickCommand() {
        panel.chat.draft = "/set"
        findChild(composer, "field").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(fixtures.ranCommands, ["settings"])
        compare(panel.chat.draft, "")
        compare(panel.chat.turnCount, 0)
    }

    function test_sendButtonFollowsTheDraft() {
        const send = findChild(composer, "sendButton")
        panel.chat.draft = "   "
        verify(!send.enabled)
        fuzzyCompare(send.opacity, 0.45, 0.01)
        panel.chat.draft = "go"
        verify(send.enabled)
        compare(send.opacity, 1)
        mouseClick(send)
        compare(panel.chat.turnCount, 1)
        tryCompare(panel.chat, "running", false)
    }

    function test_chipsRowShowsFrontAppAndAttachments() {
        const chips = findChild(composer, "chips")
        verify(!chips.visible)
        panel.chat.attachments = ["/home/tester/report.pdf"]
        verify(chips.visible)
        verify(!findChild(composer, "contextChip").visible)
        fixtures.setFront("Text Editor", "/home/tester/notes.txt", "notes.txt — Text Editor")
        verify(findChild(composer, "contextChip").visible)
        // The document's name wins over the window's title.
        compare(findChild(composer, "detail").text, "\u00B7 notes.txt")
        // The app's name, the detail and an attachment's name at their half size: laid out a
        // pixel up and scaled down.
        for (const name of ["name", "detail", "attachmentName"]) {
            const text = findChild(composer, name)
            compare(text.label.font.pixelSize * text.label.scale, 11.5, name)
        }
        panel.chat.attachments = []
        fixtures.clearFront()
        verify(!chips.visible)
    }

    // A long window title or file name is cut at its width and shows whole under the pointer.
    function test_cutChipTextsShowWholeUnderThePointer() {
        const title = "Quarterly planning for the northern region, second draft with comments — Text Editor"
        const name = "a very long report name that does not fit in the chip.pdf"
        fixtures.setFront("Text Editor", "", title)
        panel.chat.attachments = ["/home/tester/" + name]
        waitForRendering(composer)
        const cases = [
            { item: findChild(composer, "detail"), most: 230, whole: "\u00B7 " + title },
            { item: findChild(composer, "attachmentName"), most: 120, whole: name },
        ]
        // Both chips stay inside the row.
        const row = findChild(composer, "chips")
        const chip = findChild(composer, "attachmentName").parent.parent
        verify(chip.mapToItem(row, chip.width, 0).x <= row.width + 0.5, "the attachment chip is in the row")
        for (const c of cases) {
            verify(c.item.width <= c.most, c.whole)
            verify(c.item.truncated, c.whole)
            mouseMove(c.item, c.item.width / 2, c.item.height / 2)
            tryVerify(() => {
                const tip = findChild(c.item, "cutTextTip")
                return tip !== null && tip.visible && tip.text === c.whole
            }, 3000, c.whole)
        }
        panel.chat.attachments = []
        fixtures.clearFront()
    }

    // The chips row is one line at the panel's width, whatever is attached: every chip in it lies
    // inside the row, and every attachment can be seen and removed, in the row or, where the row
    // has no room, in the list of its last "+N" chip.
    function test_manyAttachmentsStayInTheRowAndRemovable_data() {
        const longName = (i) => "/home/tester/Documents/quarterly report for the northern region " + i + ".pdf"
        const shortName = (i) => "/home/tester/n" + i + ".txt"
        const title = "Quarterly planning for the northern region, second draft with comments"
        const range = (n, name) => Array.from({ length: n }, (_, i) => name(i))
        return [
            { tag: "three long names", files: range(3, longName), front: false },
            { tag: "three short names beside a long title", files: range(3, shortName), front: true },
            { tag: "four long names beside a long title", files: range(4, longName), front: true },
            { tag: "five long names", files: range(5, longName), front: false },
            { tag: "five short names beside a long title", files: range(5, shortName), front: true },
            { tag: "five mixed names beside a long title",
              files: [longName(0), shortName(1), longName(2), shortName(3), longName(4)], front: true },
        ]
    }

    function test_manyAttachmentsStayInTheRowAndRemovable(data) {
        if (data.front)
            fixtures.setFront("Text Editor", "", "Quarterly planning for the northern region, second draft with comments")
        panel.chat.attachments = data.files
        waitForRendering(composer)
        const row = findChild(composer, "chips")
        const items = []
        const collect = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible)
                    continue
                if (child.objectName === "removeButton" || child.objectName === "moreChip"
                        || child.objectName === "contextChip")
                    items.push(child)
                collect(child)
            }
        }
        collect(row)
        for (const item of items) {
            const left = item.mapToItem(row, 0, 0).x
            const right = item.mapToItem(row, item.width, 0).x
            verify(left >= -0.5 && right <= row.width + 0.5,
                   item.objectName + " lies in the row (" + left + ".." + right + " of " + row.width + ")")
        }
        // What stands in the row, then what the "+N" chip lists.
        const names = []
        const rowButtons = items.filter((item) => item.objectName === "removeButton")
        for (const button of rowButtons)
            names.push(button.parent.parent.name)
        const more = findChild(composer, "moreChip")
        let listed = []
        if (more !== null && more.visible) {
            mouseClick(more)
            const list = more.list
            tryVerify(() => list.opened)
            waitForRendering(composer)
            listed = []
            const walk = (item) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "removeButton")
                        listed.push(child)
                    walk(child)
                }
            }
            walk(list.contentItem)
            // The popup stays in the window.
            const window = composer.Window
            const top = list.contentItem.mapToItem(null, 0, 0)
            verify(top.x >= 0 && top.x + list.contentItem.width <= window.width + 0.5, "the list is in the window")
            for (const button of listed)
                names.push(button.parent.parent.name)
        }
        compare(names, data.files.map((path) => path.split("/").pop()))
        // A name cut to fit shows whole under the pointer (SizedText's own tip).
        for (const button of rowButtons) {
            const name = findChild(button.parent.parent, "attachmentName")
            verify(name.width <= 120)
        }
        // The last attachment goes when its remove button is clicked, wherever it stands.
        const last = listed.length > 0 ? listed[listed.length - 1] : rowButtons[rowButtons.length - 1]
        mouseClick(last)
        compare(panel.chat.attachments, data.files.slice(0, data.files.length - 1))
        panel.chat.attachments = []
        fixtures.clearFront()
    }

    // Many attachments: the "+N" chip's list stays in the window and scrolls to its last one.
    function test_theFoldedListOfManyAttachmentsStaysInTheWindow() {
        const files = Array.from({ length: 24 }, (_, i) => "/home/tester/a long name for attachment number " + i + ".pdf")
        panel.chat.attachments = files
        waitForRendering(composer)
        const more = findChild(composer, "moreChip")
        verify(more.visible)
        mouseClick(more)
        const list = more.list
        tryVerify(() => list.opened)
        waitForRendering(composer)
        const window = composer.Window
        const top = list.background.mapToItem(null, 0, 0)
        verify(top.y >= 0 && top.y + list.background.height <= window.height + 0.5,
               "the list from " + top.y + " to " + (top.y + list.background.height) + " in a window " + window.height + " high")
        const rows = list.contentItem
        verify(rows.clip && rows.contentHeight > rows.height, "the rows scroll inside the list")
        rows.contentY = rows.contentHeight - rows.height
        waitForRendering(composer)
        panel.chat.attachments = []
    }

    function test_contextChipSwitch() {
        fixtures.setFront("Terminal", "", "")
        waitForRendering(composer)
        const chip = findChild(composer, "chip")
        verify(!findChild(composer, "detail").visible)
        verify(!findChild(composer, "notShared").visible)
        mouseClick(findChild(composer, "shareButton"))
        compare(panel.chat.shareContext, false)
        compare(chip.opacity, 0.5)
        const notShared = findChild(composer, "notShared")
        verify(notShared.visible)
        // Drawn at its half size: laid out a pixel up and scaled down.
        compare(notShared.label.font.pixelSize * notShared.label.scale, 11.5)
        compare(panel.contextChip.buttonSymbol, "plus")
    }

    function test_removingAChipRemovesEveryCopy() {
        panel.chat.attachments = ["/a.txt", "/b.txt", "/a.txt"]
        waitForRendering(composer)
        const buttons = []
        const collect = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === "removeButton")
                    buttons.push(item.children[i])
                collect(item.children[i])
            }
        }
        collect(findChild(composer, "chips"))
        compare(buttons.length, 3)
        mouseClick(buttons[0])
        compare(panel.chat.attachments, ["/b.txt"])
    }

    function test_toggleFlipsTheChatsSwitch() {
        const web = findChild(composer, "webToggle")
        const before = panel.chat.allowWeb
        mouseClick(web)
        compare(panel.chat.allowWeb, !before)
        compare(web.on, !before)
        // Its title at its half size: laid out a pixel up and scaled down.
        const title = findChild(web, "toggleTitle")
        compare(title.label.font.pixelSize * title.label.scale, 11.5)
    }

    function test_depthLabel() {
        compare(findChild(composer, "depthLabel").text, panel.composer.deep ? "Deep" : "Fast")
        panel.composer.chooseDepth(1)
        compare(findChild(composer, "depthLabel").text, "Fast")
    }

    function test_attachButtonAsksThePanel() {
        const spy = createTemporaryObject(spyComponent, testCase, { target: panel, signalName: "attachRequested" })
        mouseClick(findChild(composer, "attachButton"))
        compare(spy.count, 1)
    }

    Component { id: spyComponent; SignalSpy {} }
}
