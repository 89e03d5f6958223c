import QtQuick
import QtTest
import Mivel.Money

// The subscriptions section in a real window: the summary, the empty state, 6 cards and
// "Show all", yes and no on a maybe, and a finder pass started from the button.
Rectangle {
    id: page
    width: 720
    height: 1100
    color: "#F2F2F7"

    readonly property real now: 1773565200
    readonly property real day: 86400
    property int changes: 0

    function sub(i, fields) {
        const base = { id: "6f1c9a52-2d7e-4f54-9c43-1000000000" + (10 + i), name: "Service " + i, currency: "€",
                       next: now + (i + 1) * day, period: "monthly", note: "", amount: 5 + i }
        for (const k in fields) base[k] = fields[k]
        return base
    }
    function many(n) { const l = []; for (let i = 0; i < n; ++i) l.push(sub(i, {})); return l }

    Column {
        x: 12; y: 12; spacing: 20; width: 696
        SubscriptionsSection { id: empty; width: parent.width }
        SubscriptionsSection {
            id: full
            width: parent.width
            subscriptions: page.many(7)
            maybes: [page.sub(50, { name: "Gym Roma", note: "Found in 3 charges of about €30, monthly (Jan 10, Feb 10, Mar 10).", amount: 30 }),
                     page.sub(51, { name: "Mystery", amount: undefined })]
            changed: function() { page.changes++ }
        }
    }

    TestCase {
        name: "SubscriptionsSection"
        when: windowShown

        function cards(section) {
            const grid = findChild(section, "grid")
            let n = 0
            for (let i = 0; i < grid.children.length; ++i)
                if (grid.children[i].objectName === "card" && grid.children[i].visible) ++n
            return n
        }

        function test_empty() {
            compare(findChild(empty, "empty").visible, true)
            compare(findChild(empty, "grid").visible, false)
            compare(findChild(empty, "showAll").visible, false)
            compare(findChild(empty, "summary").text, "Found in your money and mail, kept on this computer")
        }

        function test_gridAndShowAll() {
            compare(findChild(full, "empty").visible, false)
            compare(cards(full), 6)
            const button = findChild(full, "showAll")
            compare(button.visible, true)
            compare(button.contentItem.text, "Show all 7")
            page.grabToImage(function(result) { result.saveToFile(screenshotFolder + "/subscriptionssection.png") })
            wait(200)
            mouseClick(button)
            compare(cards(full), 7)
            compare(button.contentItem.text, "Show fewer")
            mouseClick(button)
            compare(cards(full), 6)
        }

        function test_summary() {
            compare(findChild(full, "summary").text, "≈ €56 a month · 7 kept · next: Service 0 tomorrow")
        }

        function test_maybes() {
            const rows = []
            const box = findChild(full, "maybes")
            verify(box.visible)
            compare(SubscriptionCards.maybeLine(full.maybes[0]), "Gym Roma · €30 a month")
            compare(SubscriptionCards.maybeLine(full.maybes[1]), "Mystery")
            const before = page.changes
            mouseClick(findChild(full, "yes"))
            compare(page.changes, before + 1)
        }

        function test_find() {
            const button = findChild(full, "find")
            verify(button.visible)
            mouseClick(button)
            tryCompare(findChild(full, "found"), "visible", true, 5000)
            compare(findChild(full, "found").text, "1 added.")
            compare(button.enabled, true)
            compare(findChild(empty, "found").visible, false, "only the section that looked shows the result")
        }
    }
}
