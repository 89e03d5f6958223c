import QtQuick
import QtTest
import Mivel.Money

// Subscription cards in a real window, light and dark; the window is saved as a picture.
Rectangle {
    id: page
    width: 700
    height: 760
    color: "#F2F2F7"

    // now is fixed by the runner: 2026-03-15 10:00 Rome (1773565200)
    readonly property real now: 1773565200
    readonly property real day: 86400
    property int changes: 0

    function sub(fields) {
        const base = { id: "6f1c9a52-2d7e-4f54-9c43-000000000001", name: "Netflix", currency: "€",
                       next: now + 10 * day, period: "monthly", note: "" }
        for (const k in fields) base[k] = fields[k]
        return base
    }

    Grid {
        id: grid
        columns: 2
        spacing: 12
        x: 12
        y: 12
        SubscriptionCard { id: yearly; width: 330; sub: page.sub({ name: "iCloud+", brand: "icloud", amount: 35.88, period: "yearly", next: page.now + 91 * page.day, source: "statement", charges: [page.now - 274 * page.day, page.now - 639 * page.day, page.now - 1004 * page.day] }) }
        SubscriptionCard { id: once; width: 330; sub: page.sub({ name: "Concert tickets", amount: 89, period: "once", next: page.now + 3 * page.day, source: "you" }) }
        SubscriptionCard { id: risen; width: 330; unused: 75; sub: page.sub({ name: "Spotify", brand: "spotify", amount: 12, previousAmount: 10, source: "mail", note: "Found in Spotify, Mar 1, 2026 — Your plan renews.", trialEnds: page.now + 3600 }) }
        SubscriptionCard { id: passed; width: 330; sub: page.sub({ name: "Palestra Olimpia", amount: 30, next: page.now - 2 * page.day, source: "applePay", charges: [page.now - 30 * page.day] }) }
        SubscriptionCard { id: weekly; width: 330; dark: true; sub: page.sub({ name: "Veg box", amount: 21.5, period: "weekly", next: page.now + 30 * page.day }) }
        SubscriptionCard { id: lengthy; width: 330; sub: page.sub({ name: "Abbonamento Palestra Olimpia Centro Sportivo Comunale di Roma Nord", amount: 45, source: "mail", note: "Found in Palestra Olimpia Centro Sportivo, Mar 1, 2026 — Il tuo abbonamento mensile si rinnova automaticamente ogni mese." }) }
        SubscriptionCard { id: removable; width: 330; dark: true; changed: function() { page.changes++ }; sub: page.sub({ name: "Gym Roma", amount: 10.2, previousAmount: 10, source: "statement" }) }
    }

    TestCase {
        name: "SubscriptionCard"
        when: windowShown

        function child(card, name) { return findChild(card, name) }
        function badges(card) {
            const out = []
            const flow = child(card, "badges")
            for (let i = 0; i < flow.children.length; ++i)
                if (flow.children[i].objectName === "badge") out.push(flow.children[i].text)
            return out
        }

        function test_texts() {
            compare(child(once, "period").text, "One payment")
            compare(child(once, "perWord").text, "once")
            compare(child(once, "amount").text, "€89")
            verify(child(once, "next").text.startsWith("Due Mar 18 · in 3 days"))
            compare(child(once, "progress").visible, false)
            compare(child(once, "originText").text, "Added by you")
            compare(child(yearly, "period").text, "Yearly")
            compare(child(yearly, "perWord").text, "a year")
            compare(child(yearly, "amount").text, "€35.88")
            compare(child(yearly, "originText").text, "3 charges on your statement")
            compare(child(passed, "originText").text, "From your payments")
            compare(child(risen, "originText").text, "From Spotify, Mar 1, 2026 — Your plan renews")
        }

        // The shown texts under `item` cut with "…" that no tooltip of theirs (in the text or
        // within its four nearest parents) holds whole.
        function cutWithoutTip(item) {
            const out = []
            const holds = function(o, whole) {
                const d = o.data || []
                for (let i = 0; i < d.length; ++i) {
                    if (String(d[i]).indexOf("ToolTip") >= 0 && String(d[i].text).indexOf(whole) >= 0)
                        return true
                    if (holds(d[i], whole))
                        return true
                }
                return false
            }
            const hasTip = function(o) {
                let top = o
                for (let up = 0; up < 4 && top.parent; ++up)
                    top = top.parent
                return holds(top, o.text)
            }
            const walk = function(o) {
                if (!o.visible)
                    return
                if (o.truncated === true && !hasTip(o))
                    out.push(o.text)
                for (let i = 0; i < o.children.length; ++i)
                    walk(o.children[i])
            }
            walk(item)
            return out
        }

        function test_longNamesShowWholeOnHover() {
            verify(child(lengthy, "name").truncated, "the long name is cut on its card")
            compare(cutWithoutTip(lengthy), [])
        }

        function test_badges() {
            compare(badges(risen), ["Trial ends today", "Up 20%", "Not used in 75 days"])
            compare(badges(removable), [], "a rise of 2 % shows nothing")
            compare(child(removable, "badges").visible, false)
        }

        function test_progress() {
            const full = child(yearly, "progress").width
            fuzzyCompare(child(yearly, "fill").width / full, 1 - 91 * 86400 / 31557600, 0.01)
            compare(child(passed, "fill").width, child(passed, "progress").width)
            compare(child(weekly, "fill").width, 6)
        }

        function test_remove() {
            const button = child(removable, "remove")
            mouseMove(page, 2, page.height - 2)
            tryCompare(button, "visible", false)
            mouseMove(removable, 40, 40)
            tryCompare(button, "visible", true)
            page.grabToImage(function(result) { result.saveToFile(screenshotFolder + "/subscriptioncards.png") })
            wait(200)
            mouseClick(button)
            tryCompare(child(removable, "dialog"), "visible", true)
            mouseClick(child(removable, "keep"))
            compare(child(removable, "dialog").visible, false)
            compare(page.changes, 0)
            // A removal the file can't take is told on the card, and nothing is reloaded.
            verify(storeHooks.block())
            mouseClick(button)
            mouseClick(child(removable, "notSubscription"))
            compare(page.changes, 0)
            verify(child(removable, "problem").visible)
            verify(child(removable, "problem").text.startsWith("Couldn't save your subscriptions, so Gym Roma is still kept: "),
                   child(removable, "problem").text)
            verify(storeHooks.unblock())
            mouseMove(removable, 40, 40)
            tryCompare(button, "visible", true)
            mouseClick(button)
            mouseClick(child(removable, "notSubscription"))
            compare(page.changes, 1)
            compare(child(removable, "problem").visible, false)
        }
    }
}
