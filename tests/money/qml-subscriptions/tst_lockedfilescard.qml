import QtQuick
import QtTest
import Mivel.Money

// The locked-files card over a real list and PDFs locked by qpdf: Unlock waits for a password,
// a wrong one says so and keeps the text, the right one opens the file and reloads, and forget
// drops only its own entry.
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

        function test_unlockAndForget() {
            compare(rows().length, 2)
            const first = rows()[0]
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
            tryCompare(page, "changes", 1, 5000)
            compare(rows().length, 1)
            mouseClick(findChild(rows()[0], "forget"))
            compare(page.changes, 2)
            compare(rows().length, 0)
        }
    }
}
