import QtQuick
import QtTest
import Mivel.Ui
import Mivel.LifeCards

// The money bento's cards over a real ledger: what each shows, what its menus and rows change,
// and that they look the same on a light and a dark desktop (the dashboard is always dark glass).
Item {
    id: root
    width: 1240
    height: 1240

    Rectangle {
        anchors.fill: parent
        color: Graphite.canvas
    }

    Loader {
        id: loader
        x: 22
        y: 20
        width: 1196
        active: false
        sourceComponent: LifeMoneyBento {
            width: 1196
            bento: ledger.bento()
        }
    }

    TestCase {
        id: test
        name: "LifeCards"
        when: windowShown

        property var bento: null

        function start(locale) {
            loader.active = false
            bento = ledger.reset(locale || "en_US")
        }
        function show() {
            loader.active = true
            tryVerify(() => bento.ready && !bento.loading, 10000)
            return loader.item
        }
        function settle() {
            tryVerify(() => !bento.loading, 10000)
        }
        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                const inner = find(item.contentItem, name)
                if (inner)
                    return inner
            }
            return null
        }
        function all(item, name, out) {
            out = out || []
            if (item.objectName === name && item.visible)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], name, out)
            return out
        }

        function cleanup() {
            loader.active = false
        }

        function test_emptyUntilThereArePaymentsThenFilledFromTheFirstFrame() {
            start()
            loader.active = true
            const bentoItem = loader.item
            // No payments: an empty area 800 points tall and no card.
            compare(bentoItem.height, 800)
            verify(!find(bentoItem, "grid").visible)
            ledger.add("Market", -20, 1, "groceries")
            settle()
            compare(bentoItem.implicitHeight, 392 + 392 + 360 + 32)
            verify(find(bentoItem, "grid").visible)
            // A bento made over a ledger with payments has its figures before its first frame.
            loader.active = false
            bento = ledger.reset()
            ledger.add("Market", -20, 1, "groceries", "€", "", 10, false)
            verify(!bento.ready)
            loader.active = true
            verify(bento.ready)
            compare(bento.passes, 0) // built at once, not by a pass that ends later
            verify(find(loader.item, "grid").visible)
            compare(find(find(loader.item, "spentCard"), "bigHead").text, "€20")
        }

        function test_spentComparesWithTheSamePointOfTheMonthBefore() {
            start()
            ledger.add("Market", -5, 50, "groceries")   // late July: the ledger holds all of August
            ledger.add("Market", -80, 40, "groceries")  // 5 August
            ledger.add("Market", -90, 11, "groceries")  // 3 September
            const b = show()
            const spent = find(b, "spentCard")
            compare(find(spent, "heading").text, "Spent this month")
            compare(find(spent, "bigHead").text, "€90")
            compare(find(spent, "bigTail").text, ".00")
            verify(find(spent, "comparison").visible)
            compare(find(spent, "chip").text, "▲ 13%")
            compare(find(spent, "sentence").text, "€10 more than August by now")
            const labels = all(spent, "figureLabel").map(t => t.text)
            compare(labels, ["Went out", "A day", "Most on"])
            // Money in turns the figures into what came, went and was kept.
            ledger.add("Employer", 2000, 2, "income")
            settle()
            compare(all(spent, "figureLabel").map(t => t.text), ["Came in", "Went out", "Kept"])
            compare(all(spent, "figureValue").map(t => t.text), ["€2,000", "€90", "+€1,910"])
        }

        function test_theSpendAreaFadesInFromTheLeadingEdge() {
            start()
            ledger.add("Market", -200, 13, "groceries") // the 1st: the line is flat and high from there
            const b = show()
            const area = find(find(b, "spentCard"), "area")
            verify(area.visible)
            const image = grabImage(root)
            // At the same height the trailing side of the amber is the stronger.
            const y = Math.floor(area.height / 2)
            const l = area.mapToItem(root, 12, y), r = area.mapToItem(root, Math.floor(area.width * 0.3), y)
            const left = image.pixel(l.x, l.y), right = image.pixel(r.x, r.y)
            verify(right.r > left.r + 0.03, "faded in: " + left.r + " then " + right.r)
        }

        function test_nothingBeforeHidesTheComparison() {
            start()
            ledger.add("Market", -12.5, 1, "groceries")
            const b = show()
            verify(!find(find(b, "spentCard"), "comparison").visible)
        }

        function test_theRangeAndAccountMenusNarrowTheFigures() {
            start()
            ledger.add("Cafe", -30, 0, "eatingOut", "€", "/home/me/statement-sept.csv")
            ledger.add("Train", -50, 3, "transport", "€", "Apple Pay · Visa 1234")
            ledger.add("Lamp", -200, 100, "shopping")
            const b = show()
            const spent = find(b, "spentCard")
            const ranges = spent.rangeItems()
            compare(ranges.map(r => r.title), ["Spent this week", "Spent this month", "Spent this quarter", "Spent this year"])
            ranges[3].action()
            settle()
            compare(find(spent, "heading").text, "Spent this year")
            compare(find(spent, "bigHead").text, "€280")
            const accounts = spent.accountItems()
            compare(accounts[0].title, "All accounts")
            compare(accounts[1], null)
            compare(accounts.slice(2).map(a => a.title), ["Added by hand", "Apple Pay", "statement-sept"])
            accounts[4].action()
            settle()
            compare(bento.account, "statement-sept")
            compare(find(spent, "bigHead").text, "€30")
            compare(find(find(spent, "accountMenu"), "pillTitle").text, "statement-sept")
            // The wallet reads the ledger's newest payments whatever the account: its phone card.
            compare(all(find(b, "walletCard"), "title").map(t => t.text), ["Train"])
            spent.accountItems()[0].action()
            settle()
            compare(find(spent, "bigHead").text, "€280")
        }

        function test_theWeekFollowsTheHoveredDayAndTheChosenCategory() {
            start()
            ledger.add("Market", -12.4, 2, "groceries")
            ledger.add("Cafe", -8, 0, "eatingOut")
            const b = show()
            const week = find(b, "weekCard")
            compare(find(week, "totalAmount").text, "€20")
            const bubbles = () => all(week, "bubble")
            compare(bubbles().length, 1)
            verify(find(find(week, "day6"), "bubble").visible) // over today
            week.hover = 4
            verify(find(find(week, "day4"), "bubble").visible)
            compare(bubbles().length, 1)
            const items = week.categoryItems()
            compare(items.map(i => i ? i.title : null), ["All categories", null, "Groceries", "Eating out"])
            items[2].action()
            compare(find(find(week, "categoryMenu"), "pillTitle").text, "Groceries")
            compare(find(week, "totalAmount").text, "€12")
            // The bar of a day with spending is at least 20 points; today has none now.
            compare(find(find(week, "day4"), "bar").height, 170)
            compare(find(find(week, "day6"), "bar").visible, false)
        }

        // Glows and shadows are drawn on either renderer: the week card's as shader effects where
        // the renderer draws them, and otherwise (and the other cards' always) as flat layers
        // that reach the glow's strength at the shape's edge and its blur (and drop) beyond it.
        function test_glowsAndShadowsHoldWithoutShaderEffects() {
            start()
            ledger.add("Market", -30, 0, "groceries")
            ledger.add("Cafe", -8, 3, "eatingOut")
            const b = show()
            const week = find(b, "weekCard")
            const stacked = layers => 1 - layers.reduce((left, l) => left * (1 - l.color.a), 1)
            const rows = [
                { scope: find(week, "day6"), part: "todayGlow", flat: !week.shaded, color: "#F97316", strength: 0.45, reach: 11, drop: 0 },
                { scope: find(week, "day6"), part: "bubbleShadow", flat: !week.shaded, color: "#000000", strength: 0.35, reach: 7, drop: 6 },
                { scope: find(b, "walletCard"), part: "walletShadow", flat: true, color: "#000000", strength: 0.45, reach: 15, drop: 18 },
                { scope: find(b, "spentCard"), part: "markerGlow", flat: true, color: "#F59E0B", strength: 0.7, reach: 10, drop: 0 },
            ]
            for (const row of rows) {
                const stand = find(row.scope, row.part)
                verify(stand, row.part)
                compare(stand.visible, row.flat, row.part)
                const layers = all(stand, "flatShadowLayer")
                if (!row.flat) {
                    compare(layers.length, 0, row.part)
                    continue
                }
                verify(layers.length > 0, row.part)
                fuzzyCompare(stacked(layers), row.strength, 0.005, row.part)
                const widest = layers.reduce((a, l) => l.width > a.width ? l : a)
                fuzzyCompare(widest.width - stand.width, 2 * row.reach, 0.01, row.part)
                fuzzyCompare(widest.y + widest.height - stand.height, row.reach + row.drop, 0.01, row.part)
                verify(Qt.colorEqual(Qt.rgba(widest.color.r, widest.color.g, widest.color.b, 1), row.color), row.part)
            }
            // Only today glows; a day with spending that isn't today has none. The shadow goes with the bubble.
            verify(!find(find(week, "day3"), "todayGlow").visible)
            week.hover = 3
            compare(find(find(week, "day3"), "bubbleShadow").visible, !week.shaded)
            verify(!find(find(week, "day6"), "bubble").visible)
        }

        function test_aTypedBudgetIsKeptInTheUsersWayOfWritingAndMovesSafeToSpend() {
            start("de_DE")
            for (let m = 1; m <= 3; ++m)
                ledger.add("Markt", -130, 14 + 31 * m - 20, "groceries")
            ledger.add("Markt", -20, 1, "groceries")
            const b = show()
            const budgets = find(b, "budgetsCard")
            const row = find(budgets, "row_groceries")
            verify(row)
            // A screen reader hears the row's spending against its budget.
            compare(row.Accessible.name, "Groceries: 20\u00a0€ of 130\u00a0€")
            const safe = find(b, "safeCard")
            const before = all(safe, "figure").map(t => t.text)
            // Reached with the keyboard, Return opens the row's editor with the keyboard on its field.
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(budgets.editing, "groceries")
            const popup = row.popup
            tryVerify(() => popup.opened)
            const editor = find(popup.contentItem, "budgetEditor")
            verify(editor)
            // The popup is as wide as its editor, and the editor's buttons are inside it.
            compare(editor.width, 260)
            compare(popup.width, 260)
            const save = find(editor, "save")
            const corner = save.mapToItem(editor, 0, 0)
            verify(corner.x >= 0 && corner.x + save.width <= editor.width, "Save at " + corner.x)
            const field = find(editor, "amountField")
            tryVerify(() => field.activeFocus)
            compare(field.Accessible.name, "Monthly budget for groceries")
            compare(editor.text, "130")
            // A typo says why, to a screen reader too, and keeps the budget as it was.
            editor.text = "1.234.56"
            keyClick(Qt.Key_Return)
            verify(editor.error.length > 0)
            compare(field.Accessible.description, editor.error)
            compare(ledger.setting("life.budgets"), undefined)
            verify(popup.visible)
            // In German "1.234,56" is one thousand two hundred and thirty-four euros and 56 cents.
            editor.text = "1.234,56"
            editor.save()
            compare(budgets.editing, "")
            const stored = ledger.setting("life.budgets")
            compare(stored.groceries.amount, 1234.56)
            compare(stored.groceries.currency, "EUR")
            settle()
            const ownRow = find(budgets, "row_groceries")
            compare(find(ownRow, "budget").text, " / 1.234,56\u00a0€")
            verify(all(safe, "figure").map(t => t.text)[0] !== before[0])
            compare(all(safe, "figure").map(t => t.text)[0], "+1.235\u00a0€")
            // The daily amount is said with its line; each figure with its label.
            compare(find(safe, "daily").Accessible.name, find(safe, "daily").text + " " + find(safe, "line").text)
            compare(all(safe, "figureRow")[0].Accessible.name, "Budgets this month: +1.235\u00a0€")
            // Opened again, the editor holds the budget to the cent, in German.
            budgets.editing = "groceries"
            const kept = find(budgets, "row_groceries").popup
            tryVerify(() => kept.opened)
            compare(find(kept.contentItem, "budgetEditor").text, "1234,56")
            budgets.editing = ""
            tryVerify(() => !kept.visible)
            // Back to the usual.
            budgets.editing = "groceries"
            const again = find(budgets, "row_groceries").popup
            tryVerify(() => again.opened)
            const usual = find(again.contentItem, "budgetEditor")
            verify(usual.own)
            usual.useUsual()
            settle()
            compare(ledger.setting("life.budgets"), ({}))
            compare(find(find(budgets, "row_groceries"), "budget").text, " / 130\u00a0€")
        }

        function test_whatIsTypedInTheEditorStaysWhenNewFiguresComeIn() {
            start("de_DE")
            for (let m = 1; m <= 3; ++m)
                ledger.add("Markt", -130, 14 + 31 * m - 20, "groceries")
            const b = show()
            const budgets = find(b, "budgetsCard")
            budgets.editing = "groceries"
            tryVerify(() => find(budgets, "row_groceries").popup.opened)
            const editor = find(find(budgets, "row_groceries").popup.contentItem, "budgetEditor")
            editor.text = "45,5"
            // A payment lands while the user types: the figures are built again under the editor.
            ledger.add("Markt", -20, 0, "groceries")
            settle()
            compare(find(find(budgets, "row_groceries"), "spent").text, "20\u00a0€")
            compare(budgets.editing, "groceries")
            const popup = find(budgets, "row_groceries").popup
            tryVerify(() => popup.opened)
            const again = find(popup.contentItem, "budgetEditor")
            compare(again.text, "45,5")
            tryVerify(() => find(again, "amountField").activeFocus)
            keyClick(Qt.Key_Return)
            compare(ledger.setting("life.budgets").groceries.amount, 45.5)
        }

        function test_theWalletShowsThePhoneCardAndTheAlertsSwitchWritesItsSetting() {
            start()
            ledger.add("Bakery", -4, 0, "groceries", "€", "Apple Pay · Travel Credit ••4821")
            ledger.add("Books", -20, 1, "shopping", "€", "Apple Pay · Travel Credit ••4821")
            ledger.add("Rent", -900, 2, "bills", "€", "statement.csv")
            const b = show()
            const wallet = find(b, "walletCard")
            compare(find(wallet, "walletTitle").text, "Apple Pay")
            compare(find(wallet, "artTitle").text, "Travel Credit")
            compare(find(wallet, "number").text, "•••• 4821")
            compare(find(wallet, "kind").text, "credit")
            compare(all(wallet, "title").map(t => t.text), ["Bakery", "Books"])
            // "Alerts" stands in the header at 13.5 beside the switch, whose own label is hidden;
            // the switch keeps the name for screen readers.
            const alerts = find(wallet, "alerts")
            compare(alerts.Accessible.name, "Alerts")
            const label = find(wallet, "alertsLabel")
            verify(label !== null && label.visible)
            compare(label.text, "Alerts")
            compare(label.size, 13.5)
            verify(label.mapToItem(wallet, label.width, 0).x <= alerts.mapToItem(wallet, 0, 0).x - 10 + 0.5,
                   "the label ends 10 before the switch")
            verify(alerts.checked)
            mouseClick(alerts)
            compare(ledger.setting("life.moneyAlerts"), false)
            verify(!bento.alerts)
        }

        function test_theRingFoldsTheRestIntoOther() {
            start()
            const cats = ["groceries", "eatingOut", "transport", "shopping", "health", "travel", "cash"]
            for (let i = 0; i < cats.length; ++i)
                ledger.add("Shop", -(70 - i * 10), 1, cats[i])
            const b = show()
            const ring = find(b, "ringCard")
            const percents = all(ring, "percent").map(t => t.text)
            compare(percents.length, 6)
            compare(find(ring, "nothingSpent").visible, false)
            compare(find(ring, "total").text, "€280")
            compare(find(ring, "ring").arcs.length, 6)
        }

        function test_theCalendarHasATileADayAndOutlinesToday() {
            start()
            ledger.add("Shop", -40, 0, "groceries")
            ledger.add("Shop", -20, 3, "groceries")
            const b = show()
            const calendar = find(b, "calendarCard")
            compare(all(calendar, "tile14").length, 1)
            compare(find(calendar, "tile14").border.width, 1.5)
            compare(find(calendar, "tile13").border.width, 0)
            verify(find(calendar, "tile30"))
            verify(!find(calendar, "tile31"))
            // The peak is amber at 85 %; half of it the middle of the mix at 55 %.
            fuzzyCompare(find(calendar, "tile14").color.a, 0.85, 0.01)
            fuzzyCompare(find(calendar, "tile11").color.a, 0.55, 0.01)
        }

        function test_safeToSpendLeavesOutBillsInOtherCurrencies() {
            start()
            for (let m = 1; m <= 3; ++m)
                ledger.add("Market", -300, 31 * m, "groceries")
            const b = show()
            bento.outgoing = [ledger.payment("Power", 60, "EUR", 3), ledger.payment("Tokyo flat", 50000, "JPY", 4)]
            const safe = find(b, "safeCard")
            compare(all(safe, "figure").map(t => t.text), ["+€300", "−€0", "−€60"])
            compare(find(safe, "line").text, "a day for the 17 days left in September")
        }

        // Spent beyond the budgets: the formatted zero in peach and "Over budget this month",
        // the rows still showing what was spent. lifecards-overbudget.png is left for a look.
        function test_safeToSpendOverBudget() {
            start()
            for (let m = 1; m <= 3; ++m)
                ledger.add("Market", -300, 31 * m, "groceries")
            ledger.add("Market", -420, 1, "groceries")
            const b = show()
            const safe = find(b, "safeCard")
            compare(find(safe, "daily").text, "€0")
            compare(String(find(safe, "daily").color), String(LifeLook.peach))
            compare(find(safe, "line").text, "Over budget this month")
            compare(String(find(safe, "shield").color), String(LifeLook.green), "the shield stays green")
            compare(all(safe, "figure").map(t => t.text)[1], "−€420")
            grabImage(b).save(screenshotFolder + "/lifecards-overbudget.png")
        }

        function test_theCardsLookTheSameOnALightAndADarkDesktop() {
            start()
            ledger.add("Market", -80, 40, "groceries")
            ledger.add("Market", -90, 11, "groceries", "€", "Apple Pay · Visa 1234")
            ledger.add("Cafe", -12, 0, "eatingOut")
            const b = show()
            const inks = []
            for (const dark of [false, true]) {
                ledger.setDark(dark)
                const spent = find(b, "spentCard")
                inks.push(String(find(spent, "bigHead").color) + String(find(find(b, "ringCard"), "total").color))
                const image = grabImage(b)
                image.save(screenshotFolder + "/lifecards-" + (dark ? "dark" : "light") + ".png")
            }
            compare(inks[0], inks[1])
            compare(String(find(find(b, "spentCard"), "bigHead").color), String(LifeLook.ink))
        }
    }
}
