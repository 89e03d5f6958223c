import QtQuick
import QtTest
import Mivel.Money

// The locked-files card over a real list and PDFs locked by qpdf: Unlock waits for a password,
// a wrong one says so and keeps the text, the right one opens the file and reloads, forget
// drops only its own entry, and a file moved away since it was listed says that, not that the
// password was wrong.
Rectangle {
    id: page
    width: 700
    height: 300
    color: "#F2F2F7"
    property int changes: 0

    LockedFilesCard {
        id: card
        x: 12; y: 12; width: 676
        items: LockedFilesViews.items()
        changed: function() { page.changes++; card.items = LockedFilesViews.items() }
    }

    TestCase {
        name: "LockedFilesCard"
        when: windowShown

        function rows() {
            const out = []
            function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    if (item.children[i].objectName === "lockedRow") out.push(item.children[i])
                    walk(item.children[i])
                }
            }
            walk(card)
            return out
        }

        function rowNamed(name) {
            const all = rows()
            for (let i = 0; i < all.length; ++i)
                if (findChild(all[i], "name").text === name)
                    return all[i]
            return null
        }

        // A narrow card (as narrow as its password rows allow) wraps its long title inside itself
        // instead of drawing it past its edge.
        function test_aNarrowCardKeepsItsTitleInside() {
            card.width = 450
            const title = findChild(card, "title")
            tryVerify(function() { return title.width > 0 && title.lineCount > 1 }, 1000,
                      "title " + title.width + " wide, " + title.lineCount + " lines")
            const right = title.mapToItem(card, title.width, 0).x
            verify(right <= card.width - 14 + 0.5, "the title ends at " + right + " in a card " + card.width + " wide")
            card.width = 676
        }

        function test_aFileMovedAwaySaysSo() {
            const row = rowNamed("moved-away.pdf")
            verify(row)
            const before = page.changes
            const field = findChild(row, "password")
            field.forceActiveFocus()
            for (const c of "s3cret") keyClick(c)
            keyClick(Qt.Key_Return)
            tryCompare(card, "opening", "", 5000)
            const detail = findChild(row, "detail")
            tryVerify(function() { return detail.text.indexOf("moved") >= 0 }, 5000, detail.text)
            verify(detail.text.indexOf("password") < 0, detail.text)
            compare(page.changes, before, "nothing changed")
            verify(rowNamed("moved-away.pdf"), "it still waits")
        }

        function test_unlockAndForget() {
            const first = rowNamed("estratto-marzo.pdf")
            const field = findChild(first, "password")
            const button = findChild(first, "unlock")
            compare(button.enabled, false, "no password, no unlock")
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(card.opening, "")
            keyClick("g"); keyClick("u"); keyClick("e"); keyClick("s"); keyClick("s")
            compare(button.enabled, true)
            mouseClick(button)
            tryCompare(card, "opening", "", 5000)
            tryCompare(findChild(first, "detail"), "text", "That password didn't open it.")
            compare(field.text, "guess", "the typed text stays for correction")
            page.grabToImage(function(result) { result.saveToFile(screenshotFolder + "/lockedfiles.png") })
            wait(200)
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            compare(field.text, "")
            for (const c of "s3cret") keyClick(c)
            compare(field.text, "s3cret")
            keyClick(Qt.Key_Return)
            const before = page.changes
            tryCompare(page, "changes", before + 1, 5000)
            verify(!rowNamed("estratto-marzo.pdf"))
            mouseClick(findChild(rowNamed("not-mine.pdf"), "forget"))
            compare(page.changes, before + 2)
            verify(!rowNamed("not-mine.pdf"))
            verify(rowNamed("moved-away.pdf"), "forget drops only its own entry")
        }
    }
}
