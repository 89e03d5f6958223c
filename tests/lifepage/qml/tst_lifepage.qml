import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Life

Item {
    id: root
    width: 1320
    height: 900
    Design.pageOnScreen: true
    Design.still: true

    Rectangle { anchors.fill: parent; color: Graphite.canvas }

    LifePage {
        id: page
        anchors.fill: parent
        life: fixture.life
        page: fixture.page
        bento: fixture.bento
        watch: fixture.watch
        promises: fixture.promises
    }

    HouseBillsCard {
        id: house
        visible: false
        width: 1200
        model: fixture.houseBills
        shown: true
    }

    TestCase {
        name: "LifePage"
        when: windowShown

        function init() {
            fixture.reset()
            fixture.life.part = "money"
            page.confirmRemove = ""
            reloaded()
        }

        function reloaded() {
            fixture.life.reload()
            tryCompare(fixture.life, "loading", false, 10000)
            wait(50)
            fixture.life.reload()
            wait(200)
        }

        function visibleNamed(item, name) {
            const found = []
            const walk = function(node) {
                for (let i = 0; i < node.children.length; ++i) {
                    const c = node.children[i]
                    if (c.objectName === name && c.visible)
                        found.push(c)
                    walk(c)
                }
            }
            walk(item)
            return found
        }

        function test_withoutPaymentsTheMoneyPartInvitesADrop() {
            verify(findChild(page, "statementDropCard").visible)
            verify(!findChild(page, "bento").visible)
            verify(findChild(page, "addStatement").visible)
            compare(fixture.page.parts.map(p => p.raw), ["money", "payments", "subscriptions", "bills"])
        }

        // A drop is always taken, also of files that can't be read: the page says why instead.
        function test_theFooterSaysWhatIsKept() {
            const note = findChild(page, "privacyNote")
            verify(note.visible)
            compare(findChild(note, "lifePrivacyText").text,
                    "Stays on this computer. Mivel keeps payments and dates, not account numbers or a document's number.")
        }

        function test_aDropIsAlwaysTaken() {
            const drop = findChild(page, "pageDrop")
            verify(drop.perform(["/nowhere/gone.pdf"]) === true)
            verify(drop.perform([]) === true)
        }

        function test_theMoneyPartListsTheLifePromises() {
            const list = findChild(page, "lifePromises")
            fixture.setPromises([])
            verify(!list.visible)
            fixture.setPromises(["I'll pay you back for the <b>tickets</b>", "I'll bring the cake"])
            verify(list.visible)
            compare(list.title, "Promises")
            const texts = []
            const walk = node => {
                for (let i = 0; i < node.children.length; ++i) {
                    if (node.children[i].objectName === "mainText")
                        texts.push(node.children[i].text)
                    walk(node.children[i])
                }
            }
            walk(list)
            compare(texts, ["Pay Marco back for the <b>tickets</b>", "Bring the cake"])
            fixture.life.part = "payments"
            verify(!list.visible)
            fixture.life.part = "money"
            verify(list.visible)
            fixture.setPromises([])
        }

        function test_aFocusKeySelectsItsPartOnce() {
            page.focusKey = "latest"
            compare(fixture.life.part, "payments")
            compare(page.focusKey, "")
            // "Add statement" stands over the part bar only on the money part.
            verify(!findChild(page, "addStatement").visible)
            page.focusKey = "subscriptions"
            compare(fixture.life.part, "subscriptions")
            verify(findChild(page, "subscriptions").visible)
            page.focusKey = "money"
            compare(fixture.life.part, "money")
            verify(findChild(page, "addStatement").visible)
            // The model's own focus key (a link, a landing) goes the same way.
            fixture.life.show("payments", "statements")
            tryCompare(fixture.life, "part", "payments")
        }

        // A part picked in the bar, then one chosen by a link or a focus key: the bar shows the
        // later one as selected (a click must not cut the bar off from the page's part).
        // The subscription cards say which services have gone unused, as the screen memory tells.
        function test_aLongUnusedSubscriptionSaysSoOnItsCard() {
            verify(fixture.subscribeUnused("Netflix", 75))
            verify(fixture.subscribeUnused("Gym Roma", 0))
            reloaded()
            fixture.life.part = "subscriptions"
            tryVerify(() => visibleNamed(page, "card").length === 2, 5000)
            tryVerify(() => visibleNamed(page, "badge").length === 1, 5000)
            compare(visibleNamed(page, "badge")[0].text, "Not used in 75 days")
        }

        function test_thePartBarFollowsThePartAfterAClick() {
            const bar = findChild(page, "partBar")
            const tabs = []
            const walk = function(node) {
                for (let i = 0; i < node.children.length; ++i) {
                    const c = node.children[i]
                    if (c.Accessible.role === Accessible.PageTab)
                        tabs.push(c)
                    walk(c)
                }
            }
            walk(bar)
            verify(tabs.length >= 2)
            mouseClick(tabs[1])
            compare(fixture.life.part, "payments")
            compare(bar.selection, "payments")
            page.focusKey = "subscriptions"
            compare(fixture.life.part, "subscriptions")
            compare(bar.selection, "subscriptions")
        }

        function test_aLandedStatementSwitchesToMoney() {
            fixture.life.part = "bills"
            fixture.land()
            compare(fixture.life.part, "money")
        }

        // A kept document: the page switches to its Documents part and shows it, when the page
        // has one; without it the part stays.
        function test_aLandedDocumentSwitchesToDocuments() {
            fixture.life.part = "bills"
            fixture.landDocument()
            wait(50)
            compare(fixture.life.part, "bills")
            page.recordsView = Qt.resolvedUrl("RecordsStub.qml")
            fixture.landDocument()
            tryCompare(fixture.life, "part", "records")
            tryVerify(() => findChild(page, "recordsPart").visible)
            tryVerify(() => findChild(page, "recordsStub") !== null)
            // Its "Add document" reads a chosen file through the page's own drop road.
            compare(findChild(page, "recordsStub").page, fixture.page)
            page.recordsView = ""
            fixture.life.part = "money"
        }

        function test_theForecastFollowsTheMoneyAlertsSwitch() {
            fixture.life.part = "bills"
            verify(findChild(page, "forecast").visible)
            verify(!findChild(page, "billsOff").visible)
            fixture.setFeature("moneyAlerts", false)
            verify(!findChild(page, "forecast").visible)
            verify(findChild(page, "billsOff").visible)
            fixture.setFeature("bills", false)
            compare(fixture.page.parts.map(p => p.raw), ["money", "payments", "subscriptions"])
        }

        function test_paymentsShowAndAStatementIsRemovedOnlyAfterAsking() {
            verify(fixture.spend("Esselunga", -45.2, 1, "/s/march.csv"))
            verify(fixture.spend("Bar Rossi", -3.5, 2, "/s/march.csv"))
            reloaded()
            tryCompare(findChild(page, "bento"), "visible", true)
            verify(!findChild(page, "statementDropCard").visible)
            fixture.life.part = "payments"
            tryCompare(fixture.page.statements, "length", 1)
            compare(visibleNamed(page, "statementRow").length, 1)
            // The latest payments and the merchants share the row equally.
            const latest = findChild(page, "latestCard"), merchants = findChild(page, "merchantsCard")
            tryVerify(() => latest.width > 400, 5000, "latest " + latest.width)
            fuzzyCompare(latest.width, merchants.width, 1)
            const remove = visibleNamed(page, "removePayments")[0]
            mouseClick(remove)
            compare(page.confirmRemove, "/s/march.csv")
            // Asked, not done.
            compare(fixture.sourceCount("/s/march.csv"), 2)
            verify(visibleNamed(page, "confirmRemove").length === 1)
            waitForRendering(page)
            mouseClick(visibleNamed(page, "keepPayments")[0])
            compare(page.confirmRemove, "")
            compare(fixture.sourceCount("/s/march.csv"), 2)
            waitForRendering(page)
            mouseClick(visibleNamed(page, "removePayments")[0])
            waitForRendering(page)
            mouseClick(visibleNamed(page, "confirmRemove")[0])
            tryCompare(fixture.page.statements, "length", 0, 10000)
            compare(fixture.sourceCount("/s/march.csv"), 0)
            // The undo bar says what went and puts it back; Ctrl+Z does the same.
            tryCompare(findChild(page, "undoBar"), "visible", true)
            compare(fixture.page.undoText, "Removed 2 payments of march.csv.")
            mouseClick(visibleNamed(page, "undoRemove")[0])
            tryCompare(fixture.page.statements, "length", 1, 10000)
            compare(fixture.sourceCount("/s/march.csv"), 2)
            tryCompare(findChild(page, "undoBar"), "visible", false)
            waitForRendering(page)
            mouseClick(visibleNamed(page, "removePayments")[0])
            waitForRendering(page)
            mouseClick(visibleNamed(page, "confirmRemove")[0])
            tryCompare(fixture.page.statements, "length", 0, 10000)
            tryCompare(findChild(page, "undoBar"), "visible", true)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            tryCompare(fixture.page.statements, "length", 1, 10000)
            compare(fixture.sourceCount("/s/march.csv"), 2)
        }

        function test_aNewPaymentChangesAStatementRowsTextNotTheRow() {
            verify(fixture.spend("Esselunga", -45.2, 1, "/s/march.csv"))
            reloaded()
            fixture.life.part = "payments"
            tryCompare(fixture.page.statements, "length", 1)
            const row = visibleNamed(page, "statementRow")[0]
            const before = findChild(row, "detail").text
            verify(fixture.spend("Bar Rossi", -3.5, 0, "/s/march.csv"))
            reloaded()
            tryVerify(() => findChild(row, "detail") !== null && findChild(row, "detail").text !== before, 5000)
            compare(visibleNamed(page, "statementRow").length, 1)
            verify(visibleNamed(page, "statementRow")[0] === row, "the row was made again")
        }

        function test_screenshot() {
            verify(fixture.spend("Esselunga", -45.2, 1, "/s/march.csv"))
            verify(fixture.spend("Acme", 2100, 2, "/s/march.csv"))
            reloaded()
            fixture.life.part = "payments"
            wait(300)
            waitForRendering(page)
            grabImage(root).save(screenshotFolder + "/lifepage-dark.png")
        }
    }

    LifeSettingsTab {
        id: tab
        visible: false
        width: 640
        settings: fixture.settings
    }

    TestCase {
        name: "LifeSettingsTab"
        when: windowShown

        function init() { fixture.reset(); tab.visible = true }
        function cleanup() { tab.visible = false }

        function test_switchesWriteAtOnceAndOnlyBuiltFeaturesShow() {
            const bills = findChild(tab, "feature_bills")
            verify(bills !== null)
            verify(findChild(tab, "feature_moneyAlerts") !== null)
            // Orders and the mails waiting for a reply are looked after too.
            compare(findChild(findChild(tab, "feature_orders"), "switch").Accessible.name, "Orders, deliveries and returns")
            verify(findChild(tab, "feature_looseEnds") !== null)
            compare(findChild(tab, "feature_trips"), null)
            // The health follow-ups (appointments read from mail, their notices) have their switch.
            const followUps = findChild(tab, "feature_followUps")
            verify(followUps !== null)
            compare(findChild(followUps, "switch").Accessible.name, "Health follow-ups")
            mouseClick(findChild(followUps, "switch"))
            compare(fixture.settings.featureOn("followUps"), false)
            const toggle = findChild(bills, "switch")
            compare(toggle.checked, true)
            mouseClick(toggle)
            compare(fixture.settings.featureOn("bills"), false)
            compare(fixture.page.parts.map(p => p.raw).indexOf("bills"), -1)
            // A change made elsewhere shows on the tab.
            fixture.setFeature("bills", true)
            compare(toggle.checked, true)
            verify(findChild(tab, "regionLine").text.indexOf("EUR") >= 0 || findChild(tab, "regionLine").text.length > 0)
        }

        // The switches stand in the features' own order, from bills down to the week brief.
        function test_theSwitchesStandInTheFeaturesOrder() {
            const order = ["bills", "orders", "receipts", "followUps", "upkeep", "looseEnds", "moneyAlerts", "weekBrief"]
            let last = -1
            for (const raw of order) {
                const row = findChild(tab, "feature_" + raw)
                verify(row !== null, raw)
                const y = row.mapToItem(tab, 0, 0).y
                verify(y > last, raw + " stands above the feature before it")
                last = y
            }
        }

        function test_theWeekBriefSwitchAndItsDay() {
            const row = findChild(tab, "feature_weekBrief")
            verify(row !== null)
            const day = findChild(tab, "weekDay")
            const picker = findChild(tab, "weekDayPicker")
            verify(day.visible)
            compare(picker.currentValue, 1)
            // A day chosen elsewhere shows; the picker's own choice is stored.
            fixture.settings.setWeekDay(3)
            compare(picker.currentValue, 3)
            picker.activated(5)
            compare(fixture.settings.weekDay(), 6)
            mouseClick(findChild(row, "switch"))
            compare(fixture.settings.featureOn("weekBrief"), false)
            verify(!day.visible)
            mouseClick(findChild(row, "switch"))
            verify(day.visible)
        }

        // Parcels arriving today are told unless the user says not to, while orders are followed.
        function test_theParcelsTodaySwitch() {
            const row = findChild(tab, "parcelsToday")
            verify(row !== null)
            verify(row.visible)
            const toggle = findChild(row, "parcelsTodaySwitch")
            compare(toggle.checked, true)
            mouseClick(toggle)
            compare(fixture.settings.flag("life.parcelsToday"), false)
            compare(toggle.checked, false)
            fixture.setFeature("orders", false)
            verify(!row.visible, "no parcels without orders followed")
            fixture.setFeature("orders", true)
            verify(row.visible)
        }

        // Typed as a person would: the field's own edits, then Return.
        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            field.remove(0, field.length)
            field.insert(0, text)
            keyClick(Qt.Key_Return)
        }

        function test_theHomeAddressIsSavedWhenItsEditingEndsAndAProblemIsSaid() {
            const row = findChild(tab, "homeAddress")
            verify(row !== null)
            verify(row.visible)
            const field = findChild(row, "text")
            const problem = findChild(row, "problem")
            compare(field.text, "")
            compare(field.placeholderText, "Street, city")
            // It sits right before the postcode read from it.
            const postcode = findChild(tab, "tracking_life.postcode")
            tryVerify(() => row.y + row.height <= postcode.y, 2000, "the address comes before the postcode")

            typeInto(field, "  Keizersgracht 1, 1015 CJ Amsterdam  ")
            compare(fixture.savedHomeAddress(), "Keizersgracht 1, 1015 CJ Amsterdam")
            compare(field.text, "Keizersgracht 1, 1015 CJ Amsterdam")
            verify(!problem.visible)

            // Too long: nothing kept, and why under the field.
            let longText = ""
            for (let i = 0; i < 31; ++i)
                longText += "Long Road "
            typeInto(field, longText)
            verify(problem.visible)
            compare(problem.text, "An address of at most 300 characters; this one has 309.")
            compare(fixture.savedHomeAddress(), "Keizersgracht 1, 1015 CJ Amsterdam")

            // A save that fails is said, and Return tries again once it can work.
            verify(fixture.blockHomeSaves(true))
            typeInto(field, "Via Roma 1, Torino")
            verify(problem.visible)
            verify(problem.text.startsWith("Couldn't save home.json: "), problem.text)
            verify(fixture.blockHomeSaves(false))
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(!problem.visible)
            compare(fixture.savedHomeAddress(), "Via Roma 1, Torino")
            // Spaces around the kept address change nothing and are taken away.
            typeInto(field, " Via Roma 1, Torino ")
            compare(field.text, "Via Roma 1, Torino")
        }
    }

    TestCase {
        name: "HouseBillsCard"
        when: windowShown

        function init() {
            fixture.reset()
            house.visible = true
            house.hovered = null
        }
        function cleanup() { house.visible = false }

        function test_withoutBillsTheCardSaysWhatShowsUp() {
            fixture.houseBills.reload()
            tryCompare(fixture.houseBills, "loaded", true, 10000)
            verify(findChild(house, "emptyCard").visible)
        }

        // Each bill row's dot glows in its kind's tint on either renderer; rent's grey dot doesn't.
        function test_everyDotButRentsGlowsInItsTint() {
            fixture.houseBill("Iren Mercato", 80, 1)
            fixture.houseBill("Affitto Rossi", 700, 1)
            fixture.houseBills.reload()
            tryCompare(fixture.houseBills, "hasSummary", true, 10000)
            const rows = [
                { kind: "electricity", glows: true },
                { kind: "rent", glows: false },
            ]
            for (const row of rows) {
                const line = findChild(house, "row_" + row.kind)
                verify(line, row.kind)
                const dot = findChild(line, "billDot")
                const glow = findChild(line, "dotGlow")
                compare(glow.visible, row.glows, row.kind)
                if (!row.glows)
                    continue
                const layers = []
                for (let i = 0; i < glow.children.length; ++i)
                    if (glow.children[i].objectName === "flatShadowLayer")
                        layers.push(glow.children[i])
                verify(layers.length > 0)
                fuzzyCompare(1 - layers.reduce((left, l) => left * (1 - l.color.a), 1), 0.8, 0.005)
                const widest = layers.reduce((a, l) => l.width > a.width ? l : a)
                compare(widest.width, dot.width + 6)
                verify(Qt.colorEqual(Qt.rgba(widest.color.r, widest.color.g, widest.color.b, 1), dot.color))
            }
        }

        // The month under the pointer says its total over the chart, at 12.5 between whole pixels.
        function test_aHoveredMonthSaysItsTotal() {
            fixture.houseBill("Iren Mercato", 80, 2)
            fixture.houseBill("Iren Mercato", 75, 1)
            fixture.houseBill("Iren Mercato", 82, 0)
            fixture.houseBills.reload()
            tryCompare(fixture.houseBills, "hasSummary", true, 10000)
            const columns = fixture.houseBills.view.columns
            house.hovered = columns[columns.length - 1].start
            const label = findChild(house, "hoverLabel")
            tryCompare(label, "visible", true)
            verify(label.text.length > 0)
            // A sized text lays out the next whole pixel and draws it scaled; a plain Text as it is.
            const drawn = label.drawnScale !== undefined ? label.label.font.pixelSize * label.label.scale : label.font.pixelSize
            fuzzyCompare(drawn, 12.5, 1e-9)
        }

        function test_threeMonthsDrawTheChartAndARiseIsFlaggedUntilFine() {
            fixture.houseBill("Iren Mercato", 80, 12)
            fixture.houseBill("Iren Mercato", 70, 2)
            fixture.houseBill("Iren Mercato", 75, 1)
            fixture.houseBill("Iren Mercato", 120, 0)
            fixture.houseBills.reload()
            tryCompare(fixture.houseBills, "hasSummary", true, 10000)
            verify(!findChild(house, "emptyCard").visible)
            verify(findChild(house, "perMonth").visible)
            verify(findChild(house, "chart").visible)
            const view = fixture.houseBills.view
            compare(view.columns.length, 12)
            compare(view.flags.length, 1)
            compare(view.flags[0].text, "Electricity was €120, 50% above last " + Qt.locale().standaloneMonthName(new Date().getMonth(), Locale.LongFormat) + ".")
            waitForRendering(house)
            grabImage(house).save(screenshotFolder + "/housebills.png")
            mouseClick(findChild(house, "fine"))
            compare(fixture.fineKeys().length, 1)
            tryCompare(fixture.houseBills.view.flags, "length", 0, 10000)
        }
    }
}
