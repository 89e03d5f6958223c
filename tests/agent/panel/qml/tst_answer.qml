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
        mouseClick(findChild(rich, "copyButton"))
        compare(fixtures.copied, ["ls -la\ncd <dir>"])
        compare(findChild(rich, "copyButton").text, "Copied")
        tryCompare(findChild(rich, "copyButton"), "text", "Copy all", 3000)
        mouseClick(items(rich, "copyCommand")[1])
        compare(fixtures.copied[1], "cd <dir>")
    }

    function test_plainCodeAndUnclosedFences() {
        const rich = createTemporaryObject(richComponent, testCase, { context: panel, text: "```python\nprint(1)" })
        waitForRendering(rich)
        compare(findChild(rich, "language").text, "Python")
        verify(findChild(rich, "plainCode").visible)
        verify(!findChild(rich, "rows").visible)
        compare(findChild(rich, "symbol").name, "chevron.left.forwardslash.chevron.right")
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
