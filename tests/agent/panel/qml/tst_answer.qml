import QtQuick
import QtTest
import Mivel.Panel

TestCase {
    id: testCase
    name: "Answer"
    width: 440
    height: 700
    visible: true
    when: windowShown

    Component { id: richComponent; RichText { width: 420 } }
    Component {
        id: scrollingComponent
        Flickable {
            readonly property alias rich: rich
            width: 420
            height: 200
            contentHeight: rich.height
            clip: true
            RichText { id: rich; width: 420 }
        }
    }
    Component { id: turnComponent; TurnView { width: 420 } }

    property var panel

    function init() {
        panel = fixtures.context("Sure.")
    }

    function items(root, name) {
        const out = []
        const walk = (item) => {
            if (item.objectName === name && item.visible)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return out
    }

    function test_proseAndCodeCards() {
        const rich = createTemporaryObject(richComponent, testCase, {
            context: panel,
            text: "Try this:\n\n```bash\n# list\n$ ls -la  # long\ncd <dir>\n```\nThen **done**."
        })
        waitForRendering(rich)
        compare(items(rich, "prose").length, 2)
        compare(findChild(rich, "language").text, "Terminal")
        compare(findChild(rich, "count").text, "2 commands")
        compare(findChild(rich, "copyButton").text, "Copy all")
        const commands = items(rich, "command")
        compare(commands.length, 2)
        // Each command at its half size, within its card.
        for (const command of commands) {
            fuzzyCompare(command.font.pixelSize * command.scale, 12.5, 0.01)
            const drawn = command.mapToItem(rich, 0, 0, command.contentWidth, command.contentHeight)
            verify(drawn.x + drawn.width <= rich.width + 0.5, "inside the answer")
        }
        // The copy button's label at its 11.5: laid out at 12 and drawn scaled down.
        const copyLabel = items(findChild(rich, "copyButton"), "glassLabel")
        compare(copyLabel.length, 1)
        fuzzyCompare(copyLabel[0].label.font.pixelSize * copyLabel[0].label.scale, 11.5, 1e-6)
        mouseClick(findChild(rich, "copyButton"))
        compare(fixtures.copied, ["ls -la\ncd <dir>"])
        compare(findChild(rich, "copyButton").text, "Copied")
        tryCompare(findChild(rich, "copyButton"), "text", "Copy all", 3000)
        mouseClick(items(rich, "copyCommand")[1])
        compare(fixtures.copied[1], "cd <dir>")
    }

    function proseTexts(root) {
        return items(root, "prose").map((prose) => prose.getText(0, prose.length))
    }

    // In a scrolling thread only the rows near the visible part are drawn, yet the answer is as
    // tall as when every row is, and scrolling draws the rows that come into view.
    function test_longAnswerDrawsWhatIsNearTheView() {
        let text = ""
        for (let i = 0; i < 40; ++i) {
            text += "Paragraph " + i + " tells **what** happens and why, in words enough to wrap.\n\n"
            if (i % 8 === 7)
                text += "```bash\n# step " + i + "\nls -la\n```\n\n"
        }
        const whole = createTemporaryObject(richComponent, testCase, { context: panel, text: text })
        const flick = createTemporaryObject(scrollingComponent, testCase)
        panel.threadViewport = flick
        flick.rich.context = panel
        flick.rich.text = text
        waitForRendering(flick)
        verify(whole.height > 2000)
        compare(flick.rich.height, whole.height)
        verify(flick.rich.shownRows < whole.shownRows / 2)
        verify(proseTexts(flick.rich).some((t) => t.startsWith("Paragraph 0 ")))

        flick.contentY = flick.contentHeight - flick.height
        waitForRendering(flick)
        compare(flick.rich.height, whole.height)
        const bottom = proseTexts(flick.rich)
        verify(bottom.some((t) => t.startsWith("Paragraph 39 ")))
        verify(!bottom.some((t) => t.startsWith("Paragraph 0 ")))

        // The views that went out of sight are drawn again with the rows now in sight.
        flick.contentY = 0
        waitForRendering(flick)
        verify(proseTexts(flick.rich).some((t) => t.startsWith("Paragraph 0 ")))
        compare(flick.rich.height, whole.height)
    }

    function test_plainCodeAndUnclosedFences() {
        const rich = createTemporaryObject(richComponent, testCase, { context: panel, text: "```python\nprint(1)" })
        waitForRendering(rich)
        compare(findChild(rich, "language").text, "Python")
        verify(findChild(rich, "plainCode").visible)
        verify(!findChild(rich, "rows").visible)
        compare(findChild(rich, "symbol").name, "chevron.left.forwardslash.chevron.right")

        // A long block is shown whole, in stretches of lines, also as it grows.
        const lines = []
        for (let i = 0; i < 40; ++i)
            lines.push("print(" + i + ")  # step " + i)
        rich.text = "```python\n" + lines.slice(0, 30).join("\n")
        rich.text = "```python\n" + lines.join("\n")
        waitForRendering(rich)
        const shown = items(rich, "code")
        verify(shown.length > 1)
        compare(shown.map((t) => t.getText(0, t.length)).join("\n"), lines.join("\n"))
    }

    function test_turnRowsUnderTheAnswer() {
        fixtures.addTurn("hello", "Hi there", true)
        const turn = fixtures.turnAt(0)
        const view = createTemporaryObject(turnComponent, testCase, { context: panel, turnObject: turn })
        waitForRendering(view)
        compare(findChild(view, "prompt").text, "hello")
        verify(!findChild(view, "answerActions").visible)
        verify(!findChild(view, "undoAllButton").visible)
        verify(!findChild(view, "voiceMark").visible)
        // "Thinking…" at its half size: laid out a pixel up and scaled down.
        const thinking = findChild(view, "thinkingText")
        compare(thinking.text, "Thinking\u2026")
        compare(thinking.label.font.pixelSize * thinking.label.scale, 12.5)
        // The request at its half size too, and its bubble holds all of what is drawn.
        const prompt = findChild(view, "prompt")
        fuzzyCompare(prompt.font.pixelSize * prompt.scale, 13.5, 0.01)
        const bubble = findChild(view, "bubble")
        const drawn = prompt.mapToItem(bubble, 0, 0, prompt.contentWidth, prompt.contentHeight)
        verify(drawn.x + drawn.width <= bubble.width - 12 + 0.5 && drawn.y + drawn.height <= bubble.height - 8 + 0.5)
    }

    function test_finishedTurnOffersCopy() {
        fixtures.addTurn("hello", "Hi there", false)
        const turn = fixtures.turnAt(0)
        const view = createTemporaryObject(turnComponent, testCase, { context: panel, turnObject: turn })
        waitForRendering(view)
        verify(findChild(view, "answerActions").visible)
        verify(!findChild(view, "thinking").visible)
        mouseClick(findChild(view, "copyAnswer"))
        compare(fixtures.copied, ["Hi there"])
        verify(!findChild(view, "selectionRow").visible)
        fixtures.setSelection("teh", "Text Editor")
        tryVerify(() => findChild(view, "selectionRow").visible)
    }
}
