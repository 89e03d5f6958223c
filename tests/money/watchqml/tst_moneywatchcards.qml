import QtQuick
import QtTest
import Mivel.Money
import Mivel.Ui

Item {
    id: root
    width: 460
    height: 820

    Rectangle {
        anchors.fill: parent
        color: Theme.windowFill
    }

    Column {
        id: stack
        x: 20
        y: 20
        spacing: 16
        MoneyForecastCard {
            id: forecast
            width: 420
        }
        FlagsCard {
            id: flagsCard
            width: 420
        }
    }

    SignalSpy { id: forecastChanged; target: forecast; signalName: "changed" }
    SignalSpy { id: flagsChanged; target: flagsCard; signalName: "changed" }

    TestCase {
        name: "MoneyWatchCards"
        when: windowShown

        function init() {
            forecast.actions = watch.reset()
            flagsCard.actions = watch.actions()
            forecast.outgoing = []
            forecast.balance = null
            forecast.editing = false
            forecast.typed = ""
            forecast.saveError = ""
            flagsCard.flags = []
            flagsCard.saveError = ""
            forecastChanged.clear()
            flagsChanged.clear()
        }

        function rows(card, prefix) {
            const found = []
            const walk = function(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName.indexOf(prefix) === 0 && c.visible)
                        found.push(c)
                    walk(c)
                }
            }
            walk(card)
            return found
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

        function test_empty() {
            compare(findChild(forecast, "trailing").visible, false)
            compare(findChild(forecast, "emptyText").visible, true)
            compare(findChild(forecast, "chart").visible, false)
            compare(rows(forecast, "payment_").length, 0)
            compare(findChild(forecast, "balanceLine").text,
                    "Add a statement with a closing balance, or set it, to see what's left.")
        }

        function test_sixRowsInOrder() {
            const list = []
            for (let i = 0; i < 9; ++i)
                list.push(watch.payment("Payee " + i, 10 + i, "EUR", i, "bill"))
            forecast.outgoing = list
            const shown = rows(forecast, "payment_")
            compare(shown.length, 6)
            for (let i = 0; i < 6; ++i)
                compare(shown[i].objectName, "payment_bill:Payee " + i)
        }

        function test_chartInTheLargestCurrency() {
            forecast.outgoing = [
                watch.payment("Rent", 80, "EUR", 1, "bill"),
                watch.payment("Cloud", 10, "USD", 8, "subscription"),
                watch.payment("Car", 40, "USD", 15, "bill"),
                watch.payment("Insurance", 70, "USD", 29, "expected"),
                watch.payment("Phone", null, "USD", 2, "bill"),
            ]
            // USD 120 is larger than EUR 80: it comes first and is the chart's currency
            compare(findChild(forecast, "trailing").text, "$120 + €80 going out")
            const heights = [4, 10 * 42 / 70, 40 * 42 / 70, 4, 42]
            const opacities = [0.15, 0.85, 0.85, 0.15, 0.85]
            for (let n = 0; n < 5; ++n) {
                const bar = findChild(findChild(forecast, "week" + n), "bar")
                fuzzyCompare(bar.height, heights[n], 0.01, "week " + n)
                fuzzyCompare(bar.color.a, opacities[n], 0.01, "week " + n)
            }
        }

        function test_barHeights() {
            forecast.outgoing = [
                watch.payment("A", 10, "EUR", 7, "bill"),
                watch.payment("B", 40, "EUR", 14, "bill"),
                watch.payment("C", 20, "EUR", 28, "bill"),
            ]
            const expected = [4, 10.5, 42, 4, 21]
            for (let n = 0; n < 5; ++n)
                fuzzyCompare(findChild(findChild(forecast, "week" + n), "bar").height, expected[n], 0.01)
        }

        function test_amounts() {
            forecast.outgoing = [
                watch.payment("Water Co", 50, "EUR", 3, "expected"),
                watch.payment("Phone", null, "EUR", 4, "bill"),
                watch.payment("Netflix", 12.99, "EUR", 5, "subscription", "netflix"),
            ]
            const shown = rows(forecast, "payment_")
            compare(findChild(shown[0], "amount").text, "≈ €50")
            compare(findChild(shown[1], "amount").text, "—")
            compare(findChild(shown[2], "amount").text, "€12.99")
        }

        function test_balanceLine_data() {
            return [
                { tag: "typed", source: "you", words: "balance you set" },
                { tag: "statement", source: "statement", words: "statement's balance" },
            ]
        }

        function test_balanceLine(data) {
            forecast.outgoing = [watch.payment("Rent", 300, "EUR", 2, "bill"), watch.payment("Cloud", 40, "USD", 3, "bill")]
            forecast.balance = watch.balance(1000, "EUR", 1, data.source)
            const line = findChild(forecast, "balanceLine").text
            verify(line.indexOf("About €700 left after this, from the " + data.words + " on ") === 0, line)
        }

        function test_setBalance_data() {
            return [
                { tag: "minus after spaces", typed: "  -1.234,56", stored: true, amount: -1234.56 },
                { tag: "plain", typed: "2500", stored: true, amount: 2500 },
                { tag: "no digits", typed: "lots", stored: false },
            ]
        }

        function test_setBalance(data) {
            mouseClick(findChild(forecast, "setBalance"))
            verify(forecast.editing)
            const field = findChild(forecast, "balanceField")
            verify(field.visible)
            field.forceActiveFocus()
            // typing reaches the field only once it has the focus (a loaded machine can be slow to give it)
            tryVerify(function() { return field.activeFocus }, 5000)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (let i = 0; i < data.typed.length; ++i)
                keyClick(data.typed[i])
            tryCompare(forecast, "typed", data.typed)
            mouseClick(findChild(forecast, "saveBalance"))
            compare(forecast.editing, false)
            const stored = watch.storedBalance()
            if (!data.stored) {
                compare(stored, undefined)
                compare(forecastChanged.count, 0)
                return
            }
            compare(forecastChanged.count, 1)
            fuzzyCompare(stored.amount, data.amount, 1e-9)
            compare(stored.currency, "CHF")
            compare(stored.source, "you")
            compare(findChild(forecast, "saveError").visible, false)
            // the text stays for the next time the editor opens
            compare(forecast.typed, data.typed)
        }

        function test_failedSaveIsTold() {
            forecast.actions = watch.reset(false)
            forecast.typed = "100"
            forecast.saveBalance()
            compare(forecastChanged.count, 1)
            const error = findChild(forecast, "saveError")
            verify(error.visible)
            verify(error.text.indexOf("couldn't be saved") >= 0, error.text)
        }

        function test_cutTextsShowWholeOnHover() {
            const longName = "Acme Energia Servizi Elettrici e Gas Naturale per la Casa e il Piccolo Ufficio S.p.A."
            forecast.outgoing = [watch.payment(longName, 84.2, "EUR", 3, "expected"),
                                 watch.payment("Netflix", 12.99, "EUR", 5, "subscription", "netflix")]
            flagsCard.flags = [watch.flag("first|C", "firstLarge", "A first payment to " + longName,
                                          "€450 on May 15, 2026 — more than you usually spend in one go. " + longName + " " + longName)]
            wait(50)
            const name = findChild(rows(forecast, "payment_")[0], "name")
            verify(name.truncated, "the long payee is cut in its row")
            compare(cutWithoutTip(forecast), [])
            compare(cutWithoutTip(flagsCard), [])
        }

        function test_flagRows() {
            const longText = "€49.99 on Mar 5, 2026 and again Mar 6, 2026. It was taken by the same shop twice within two days, which banks sometimes do when a card payment is retried, and the text goes on and on to fill more lines."
            flagsCard.flags = [
                watch.flag("twice|A|B", "twice", "Shop charged twice?", longText),
                watch.flag("first|C", "firstLarge", "A first payment to Velo Bikes", "€450 on May 15, 2026"),
                watch.flag("refund|z|1", "refund", "No refund yet from Zalando", "€100 for order 1, cancelled Apr 10, 2026."),
            ]
            const shown = rows(flagsCard, "flag_")
            compare(shown.length, 3)
            const glyphs = ["doc.on.doc.fill", "exclamationmark.circle.fill", "arrow.uturn.backward.circle.fill"]
            for (let i = 0; i < 3; ++i) {
                const icon = findChild(shown[i], "icon")
                compare(icon.name, glyphs[i])
                verify(Qt.colorEqual(icon.color, MoneyWatchCards.flagTint))
                verify(icon.text !== "", "the symbol has a glyph: " + glyphs[i])
            }
            const detail = findChild(shown[0], "detail")
            compare(detail.lineCount, 2)
            verify(detail.truncated)
        }

        function test_itsFine() {
            flagsCard.flags = [watch.flag("twice|A|B", "twice", "Shop charged twice?", "d"),
                               watch.flag("first|C", "firstLarge", "A first payment", "d")]
            mouseClick(findChild(rows(flagsCard, "flag_")[1], "itsFine"))
            compare(flagsChanged.count, 1)
            compare(watch.okFile(), ["first|C"])
            compare(flagsCard.saveError, "")
        }

        function test_twoThousandKept() {
            watch.acknowledgeMany(2000)
            flagsCard.flags = [watch.flag("refund|z|9", "refund", "No refund yet", "d")]
            mouseClick(findChild(rows(flagsCard, "flag_")[0], "itsFine"))
            const kept = watch.okFile()
            compare(kept.length, 2000)
            compare(kept[0], "twice|1")
            compare(kept[1999], "refund|z|9")
        }

        function test_zzScreenshots() {
            forecast.outgoing = [
                watch.payment("Netflix", 12.99, "EUR", 1, "subscription", "netflix"),
                watch.payment("Acme Energia", 84.2, "EUR", 6, "bill"),
                watch.payment("Water Co", 31.5, "EUR", 12, "expected"),
                watch.payment("Landlord", 950, "EUR", 16, "bill"),
                watch.payment("Phone", null, "EUR", 20, "bill"),
                watch.payment("iCloud", 2.99, "USD", 26, "subscription"),
            ]
            forecast.balance = watch.balance(1840.5, "EUR", 2, "statement")
            flagsCard.flags = [
                watch.flag("twice|A|B", "twice", "Amazon charged twice?", "€49.99 on Mar 5, 2026 and again Mar 6, 2026."),
                watch.flag("first|C", "firstLarge", "A first payment to Velo Bikes", "€450 on May 15, 2026 — more than you usually spend in one go. Yours?"),
                watch.flag("refund|z|1", "refund", "No refund yet from Zalando", "€100 for order ZA-1, cancelled Apr 10, 2026."),
            ]
            for (const dark of [false, true]) {
                watch.setDark(dark)
                wait(50)
                if (typeof screenshotFolder !== "undefined" && screenshotFolder !== "")
                    grabImage(root).save(screenshotFolder + (dark ? "/moneywatch-dark.png" : "/moneywatch-light.png"))
            }
            watch.setDark(false)
        }
    }
}
