import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Promises

// The promise card in a window, in the panel thread's holder: its parts come in and show the promise, the shared why
// view opens on where and when it was said, Done and the shared not-right menu replace the actions with their note and
// settle the card once, and the card looks right light and dark.
Item {
    id: root
    width: 520
    height: 760

    Rectangle {
        anchors.fill: parent
        color: Theme.windowFill
    }

    PromiseThreadCard {
        id: holder
        x: 20; y: 20
        width: 460
        value: fixture.promise("I'll send you the slides tonight", "Anna Rossi", "Perfect, thanks!")
    }
    readonly property var shown: findChildNamed(holder, "promiseCard")
    function findChildNamed(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name)
                return child
        }
        return null
    }

    TestCase {
        name: "PromiseCard"
        when: windowShown

        function test_partsComeInAndShowThePromise() {
            tryCompare(shown, "revealed", 4, 2000)
            compare(findChild(shown, "title").text, "Anna Rossi")
            compare(findChild(shown, "initial").text, "A")
            compare(findChild(shown, "taskLine").text, "Send Anna the slides for Friday's review")
            compare(findChild(shown, "ownWords").text, "In your words: “I'll send you the slides tonight”")
            compare(findChild(shown, "replyLine").text, "Anna Rossi replied: Perfect, thanks!")
            compare(findChild(shown, "dueLine").text, "Due tomorrow · from Slack")
            verify(findChild(shown, "openButton").visible)
        }

        function test_doneSettlesOnce() {
            const card = createTemporaryObject(cardMaker, root, { x: 20, y: 420 })
            tryCompare(card, "revealed", 4, 2000)
            const marks = fixture.marks
            let settled = 0
            card.settled.connect(() => settled += 1)
            mouseClick(findChild(card, "doneButton"))
            compare(fixture.marks, marks + 1)
            compare(findChild(card, "noteText").text, "Marked done.")
            verify(!findChild(card, "actions").visible)
            tryVerify(() => settled === 1, 2000)
            wait(300)
            compare(settled, 1)
        }

        function test_whyViewOpensOnTheEvidence() {
            const card = createTemporaryObject(cardMaker, root, { x: 20, y: 420 })
            tryCompare(card, "revealed", 4, 2000)
            const why = findChild(card, "why")
            verify(why.visible)
            verify(!why.open, "an animated card starts with the why view closed")
            mouseClick(findChild(why, "whyToggle"))
            verify(why.open)
            verify(findChild(why, "whySourceLine").text.startsWith("Written by Sam · Slack · Tomas (DM) · "),
                   findChild(why, "whySourceLine").text)
            const excerpt = findChild(why, "whyExcerpt").text
            verify(excerpt.indexOf("<b>") >= 0 && excerpt.indexOf("I'll book the table") >= 0,
                   "the promised line is marked in the excerpt: " + excerpt)
            mouseClick(findChild(why, "whyToggle"))
            verify(!why.open)
            // Not animated: everything at once, the why view open.
            const still = createTemporaryObject(cardMaker, root, { x: 20, y: 420, animated: false })
            compare(still.revealed, 4)
            verify(findChild(still, "why").open)
        }

        function test_notRightPicksAReasonAndSettlesOnce() {
            const card = createTemporaryObject(cardMaker, root, { x: 20, y: 420 })
            tryCompare(card, "revealed", 4, 2000)
            const menu = findChild(card, "notRightMenu")
            compare(menu.text, "Not right")
            compare(menu.items.map(i => i.reason), ["wrongPerson", "notReal", "alreadyDone", "dontCare"])
            const marks = fixture.marks
            let settled = 0
            card.settled.connect(() => settled += 1)
            menu.pick("dontCare")
            compare(fixture.marks, marks + 1)
            compare(findChild(card, "noteText").text, "Got it — fewer like this.")
            verify(!findChild(card, "actions").visible)
            menu.pick("notReal")
            compare(fixture.marks, marks + 1, "a second pick marked again")
            tryVerify(() => settled === 1, 2000)
            wait(300)
            compare(settled, 1)
        }

        // The tip of a cut text: the loader a Text holds for it.
        function cutTip(text) {
            for (let i = 0; i < text.children.length; ++i)
                if (text.children[i].cut !== undefined)
                    return text.children[i]
            return null
        }

        // A long name cuts the person and where it was said with "…"; both keep their whole words in
        // a tooltip.
        function test_cutTextsKeepTheirWholeWordsInATip() {
            const card = createTemporaryObject(narrowMaker, root, { x: 20, y: 420 })
            tryCompare(card, "revealed", 4, 2000)
            for (const name of ["title", "fact1"]) {
                const text = findChild(card, name)
                tryVerify(() => text.truncated, 2000, name)
                const tip = cutTip(text)
                verify(tip !== null, name)
                tryVerify(() => tip.active, 2000, name)
                compare(tip.text, text.text, name)
            }
        }

        // The facts' labels and values are drawn at their half size: laid out at the next whole
        // size and scaled down, so what shows is the pixel size times the scale.
        function test_factsAtTheirSize_data() {
            return [
                { tag: "label", name: "factLabel" },
                { tag: "when it was said", name: "fact0" },
                { tag: "where", name: "fact1" },
            ]
        }
        function test_factsAtTheirSize(data) {
            tryCompare(shown, "revealed", 4, 2000)
            const text = findChild(shown, data.name)
            verify(text !== null && text.visible, data.name)
            const drawn = text.label !== undefined ? text.label : text
            fuzzyCompare(drawn.font.pixelSize * drawn.scale, 12.5, 1e-6)
        }

        function test_screenshots() {
            tryCompare(shown, "revealed", 4, 2000)
            findChild(shown, "why").open = true
            wait(800) // the why view's unfolding
            for (const dark of [true, false]) {
                fixture.setDark(dark)
                waitForRendering(root)
                grabImage(root).save(screenshotFolder + "/promisecard-" + (dark ? "dark" : "light") + ".png")
            }
        }

        // The panel's item view makes the holder first and hands it the value once it is loaded.
        function test_aValueGivenAfterTheHolderIsMadeShowsThePromise() {
            const item = createTemporaryObject(itemValue, root)
            item.itemValue = fixture.promise("I'll book the table", "Tomas", "")
            const later = createTemporaryObject(threadCardMaker, root, { x: 20, y: 420 })
            verify(!later.visible)
            compare(later.implicitHeight, 0)
            later.value = Qt.binding(() => item.itemValue)
            verify(later.visible)
            verify(later.implicitHeight > 100)
            const card = findChildNamed(later, "promiseCard")
            verify(card.visible)
            compare(findChild(card, "title").text, "Tomas")
        }

        Component {
            id: itemValue
            QtObject { property var itemValue: ({}) }
        }
        Component {
            id: threadCardMaker
            PromiseThreadCard { width: 460 }
        }
        Component {
            id: narrowMaker
            PromiseCard { width: 380; value: fixture.promise("I'll book the table", "Tomas Hernández-Villanueva de la Fuente y Montenegro-Castellanos, Ramírez del Valle and the whole review board", "") }
        }
        Component {
            id: cardMaker
            PromiseCard { width: 432; value: fixture.promise("I'll book the table", "Tomas", "") }
        }
    }
}
