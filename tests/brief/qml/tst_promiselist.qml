import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Brief

// The titled promise list on the dark dashboard: its heading, one row per promise in order, an
// empty list's heading over an empty card, and a row settled with no undo offer.
Item {
    id: root
    width: 720
    height: 520

    Rectangle { anchors.fill: parent; color: PageKit.ground }

    PromiseList {
        id: filled
        x: 24; y: 24
        width: 660
        title: "Promises"
        list: fixture.list(["I'll send you the <i>photos</i> tonight", "I will book the table for Friday"])
    }

    TestCase {
        name: "PromiseList"
        when: windowShown

        function rowsOf(item) {
            const rows = []
            const walk = node => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName === "briefPromiseRow")
                        rows.push(child)
                    else
                        walk(child)
                }
            }
            walk(item)
            return rows
        }

        function test_headingAndRowsInOrder() {
            compare(findChild(filled, "promiseListTitle").title, "Promises")
            compare(findChild(findChild(filled, "promiseListTitle"), "detail").text, "What you said you'd do · last 14 days")
            const rows = rowsOf(filled)
            compare(rows.length, 2)
            compare(findChild(rows[0], "mainText").text, "Send Anna the <i>photos</i> tonight")
            compare(findChild(rows[0], "mainText").textFormat, Text.PlainText)
            compare(findChild(rows[1], "mainText").text, "Book the table for Friday")
            verify(rows[1].y > rows[0].y)
            const card = findChild(filled, "promiseListCard")
            verify(card.y > findChild(filled, "promiseListTitle").y)
            verify(card.height >= rows[0].height + rows[1].height + 36)
        }

        function test_anEmptyListShowsTheHeadingOverAnEmptyCard() {
            const empty = createTemporaryObject(listMaker, root, { list: fixture.list([]) })
            verify(findChild(empty, "promiseListTitle").visible)
            const card = findChild(empty, "promiseListCard")
            verify(card.visible)
            compare(card.height, 36)
            compare(rowsOf(empty).length, 0)
        }

        function test_aSettledRowLeavesWithNoUndoOffer() {
            const list = createTemporaryObject(listMaker, root, { list: fixture.list(["I'll water the plants"]) })
            const row = rowsOf(list)[0]
            const marks = fixture.marks
            const offers = fixture.offers
            const reloads = fixture.reloads
            mouseClick(findChild(row, "doneButton"))
            compare(fixture.marks, marks + 1)
            compare(fixture.reloads, reloads + 1)
            compare(fixture.offers, offers)
            tryVerify(() => !row.visible, 3000)
        }

        // On a light desktop too the pages stay dark, and so do the rows: light words on them.
        function test_theRowsReadOnTheDarkPageInEitherLook() {
            for (const dark of [false, true]) {
                fixture.setDark(dark)
                const row = rowsOf(filled)[0]
                verify(findChild(row, "mainText").color.hslLightness > 0.6, "look dark " + dark)
            }
        }

        function test_screenshot() {
            fixture.setDark(true)
            waitForRendering(root)
            grabImage(root).save(screenshotFolder + "/promiselist-dark.png")
        }

        Component {
            id: listMaker
            PromiseList { x: 24; y: 300; width: 660; title: "Promises for your trips" }
        }
    }
}
