import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Paperwork

// The orders section in a window, light and dark: the empty card, the unsure orders, the cards
// with their steps, pills and source line, and the answers a user gives from them.
Item {
    id: root
    width: 900
    height: 900

    Rectangle { id: backdrop; anchors.fill: parent; color: "#F4F4F5" }

    Component {
        id: billsMaker
        BillsSection { width: root.width - 40; x: 20; y: 20; section: fixture.bills }
    }
    Component {
        id: sectionMaker
        OrdersSection { width: root.width - 40; x: 20; y: 20; section: fixture.section }
    }

    TestCase {
        name: "OrdersSection"
        when: windowShown

        function init() { fixture.reset() }

        function cards(section) {
            const grid = findChild(section, "grid")
            const found = []
            for (let i = 0; i < grid.children.length; ++i)
                if (grid.children[i].objectName === "orderCard")
                    found.push(grid.children[i])
            return found
        }


        function test_emptyCardUntilThereAreOrders_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_emptyCardUntilThereAreOrders(data) {
            backdrop.color = data.dark ? "#0B0B0D" : "#F4F4F5"
            const section = createTemporaryObject(sectionMaker, root, { dark: data.dark })
            verify(findChild(section, "empty").visible)
            verify(!findChild(section, "grid").visible)
            compare(findChild(findChild(section, "ordersTitle"), "detail").text, "From your mail — confirmations, shipping and delivery")
            // An unsure order alone: the question and no empty card.
            fixture.add("maybe", "Shop")
            tryVerify(() => findChild(section, "maybes").visible)
            verify(!findChild(section, "empty").visible)
            compare(findChild(section, "maybeTitle").text, "Shop · N-1")
            mouseClick(findChild(section, "yes"))
            tryVerify(() => !findChild(section, "maybes").visible)
            compare(cards(section).length, 1)
        }

        function test_cardsOfAParcelAndADeliveredOrder_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_cardsOfAParcelAndADeliveredOrder(data) {
            backdrop.color = data.dark ? "#0B0B0D" : "#F4F4F5"
            fixture.add("parcel", "GLS")
            fixture.add("delivered", "Zalando")
            const section = createTemporaryObject(sectionMaker, root, { dark: data.dark })
            tryCompare(findChild(findChild(section, "ordersTitle"), "detail"), "text", "1 on the way · 1 can still go back")
            const shown = cards(section)
            compare(shown.length, 2)
            const parcel = shown[0]
            compare(findChild(parcel, "subtitle").text, "Tracking N-1")
            const steps = findChild(parcel, "steps")
            verify(steps.visible)
            compare(steps.step, 3)
            compare(steps.names[0], "Label created")
            compare(steps.Accessible.name, "Out for delivery, step 4 of 5")
            verify(findChild(parcel, "sourceLine").text.startsWith("Out with the driver · "))
            verify(findChild(parcel, "track").visible)
            verify(!findChild(parcel, "returnMenu").visible)
            mouseClick(findChild(parcel, "track"))
            compare(fixture.openedPages().length, 1)
            verify(fixture.openedPages()[0].startsWith("https://gls-group.com/track/GLS%2042"))

            const delivered = shown[1]
            compare(findChild(delivered, "subtitle").text, "Running shoes")
            compare(findChild(delivered, "steps").step, 4)
            compare(String(findChild(delivered, "steps").tint), "#10b981")
            compare(findChild(findChild(delivered, "returnChip"), "pillText").text, "Return by 22 Mar")
            verify(findChild(delivered, "returnMenu").visible)
            verify(!findChild(delivered, "forget").visible)
            const image = grabImage(section)
            image.save(screenshotFolder + "/orders-" + data.tag + ".png")
            verify(image.width > 0)
        }


        // The current step's dot glows in the card's tint just outside its edge, where a later
        // step's dot casts nothing (where the renderer draws effects at all).
        function test_theCurrentStepGlows() {
            if (!Appearance.effects || GraphicsInfo.api === GraphicsInfo.Software)
                skip("this renderer draws no effects")
            fixture.add("parcel", "GLS")
            const section = createTemporaryObject(sectionMaker, root, { dark: false })
            tryCompare(cards(section), "length", 1)
            const steps = findChild(cards(section)[0], "steps")
            waitForRendering(section)
            const image = grabImage(section)
            function tintAbove(dot) {
                // 2 px above the dot's top edge, at its centre.
                const p = dot.mapToItem(section, dot.width / 2, -2)
                const c = image.pixel(Math.round(p.x), Math.round(p.y))
                return c.r - c.b
            }
            const current = findChild(steps, "currentDot")
            const dots = []
            for (let i = 0; i < current.parent.children.length; ++i)
                if (current.parent.children[i].objectName === "dot")
                    dots.push(current.parent.children[i])
            const later = dots[dots.length - 1]
            verify(tintAbove(current) > tintAbove(later) + 0.02,
                   "no glow: " + tintAbove(current) + " against " + tintAbove(later))
        }
        function test_billsOpenThenPaidBehindTheButton_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_billsOpenThenPaidBehindTheButton(data) {
            backdrop.color = data.dark ? "#0B0B0D" : "#F4F4F5"
            const empty = createTemporaryObject(billsMaker, root, { dark: data.dark })
            verify(findChild(empty, "billsEmpty").visible)
            empty.destroy()
            fixture.addBills()
            const section = createTemporaryObject(billsMaker, root, { dark: data.dark })
            verify(!findChild(section, "billsEmpty").visible)
            verify(findChild(findChild(section, "billsTitle"), "detail").text.endsWith(" due in 30 days · 1 to pay"))
            compare(section.shown.length, 1)
            compare(findChild(findChild(section, "duePill"), "pillText").text, "Due in 2 days")
            const button = findChild(section, "showPaid")
            compare(button.text, "Show 1 paid")
            mouseClick(button)
            compare(section.shown.length, 2)
            compare(button.text, "Hide paid bills")
            const image = grabImage(section)
            image.save(screenshotFolder + "/bills-" + data.tag + ".png")
        }

        function rowsOf(item, name) {
            const found = []
            const walk = (node) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName === name && child.visible)
                        found.push(child)
                    walk(child)
                }
            }
            walk(item)
            return found
        }

        function test_looseEndsDoneUndoAndReply_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_looseEndsDoneUndoAndReply(data) {
            backdrop.color = data.dark ? "#0B0B0D" : "#F4F4F5"
            const none = createTemporaryObject(sectionMaker, root, { dark: data.dark })
            verify(!findChild(none, "looseEnds").visible)
            none.destroy()
            fixture.addLooseEnds()
            const section = createTemporaryObject(sectionMaker, root, { dark: data.dark })
            const card = findChild(section, "looseEnds")
            verify(card.visible)
            let rows = rowsOf(card, "looseEnd")
            compare(rows.length, 2)
            compare(findChild(rows[0], "looseEndTitle").text, "Anna Rossi is waiting")
            compare(findChild(rows[0], "looseEndDetail").text, "Dinner on Friday? · since Saturday")
            const image = grabImage(section)
            image.save(screenshotFolder + "/looseends-" + data.tag + ".png")

            mouseClick(findChild(rows[0], "looseEndDone"))
            tryCompare(fixture, "openLooseEndsCount", 1)
            rows = rowsOf(card, "looseEnd")
            compare(rows.length, 1)
            compare(findChild(rows[0], "looseEndTitle").text, "Bo Lind is waiting")
            const bar = findChild(card, "undoBar")
            tryVerify(() => bar.shown)
            compare(findChild(bar, "undoBarTitle").text, "Anna Rossi — done")
            // The bar has come in before the click.
            tryVerify(() => bar.opacity > 0.99 && bar.height > 20)
            wait(700)
            grabImage(section).save(screenshotFolder + "/looseends-undo-" + data.tag + ".png")
            mouseClick(findChild(bar, "undoBarButton"))
            tryCompare(fixture, "openLooseEndsCount", 2)
            tryCompare(rowsOf(card, "looseEnd"), "length", 2)
        }

        function test_billsMoveOrKeepSubscriptionsThatLookLikeBills_data() {
            return [{ tag: "move light", move: true, dark: false }, { tag: "keep dark", move: false, dark: true }]
        }
        function test_billsMoveOrKeepSubscriptionsThatLookLikeBills(data) {
            backdrop.color = data.dark ? "#0B0B0D" : "#F4F4F5"
            fixture.addSubscriptions()
            const section = createTemporaryObject(billsMaker, root, { dark: data.dark })
            const offer = findChild(section, "billsMoveOffer")
            verify(offer.visible)
            compare(findChild(offer, "billsMoveTitle").text, "2 of your subscriptions look like bills")
            compare(findChild(offer, "billsMoveDetail").text,
                    "Enel Energia, Fastweb — move them here to get due-date reminders and paid ticks.")
            grabImage(section).save(screenshotFolder + "/bills-move-" + data.tag.replace(" ", "-") + ".png")
            mouseClick(findChild(offer, data.move ? "billsMove" : "billsKeep"))
            tryVerify(() => !offer.visible)
            if (data.move) {
                compare(fixture.subscriptionNames(), ["Acme Stream"])
                compare(section.shown.length, 2)
            } else {
                compare(fixture.subscriptionNames(), ["Enel Energia", "Fastweb", "Acme Stream"])
                compare(section.shown.length, 0)
            }
        }

        // The texts cut with "…" that can't show themselves whole under the pointer: a cut text
        // carries its own tip, or a row around it names it (its tipWhenCut is false).
        function cutWithoutTip(item) {
            const found = []
            function walk(i) {
                for (let k = 0; k < i.children.length; ++k) {
                    const c = i.children[k]
                    if (!c.visible)
                        continue
                    const drawnLabel = c.parent && c.parent.drawnScale !== undefined
                    if (c.truncated === true && !drawnLabel && c.tipWhenCut !== false && findChild(c, "cutTextTip") === null)
                        found.push((c.objectName || "text") + ": " + c.text)
                    walk(c)
                }
            }
            walk(item)
            return found
        }

        // Long shop names and lines in narrow cards: each cut text shows whole under the pointer.
        function test_everyCutTextShowsWholeUnderThePointer() {
            fixture.add("parcel", "Grandi Magazzini della Rinascente Milano Duomo")
            fixture.add("delivered", "Grandi Magazzini della Rinascente Milano Duomo Outlet")
            fixture.add("maybe", "Grandi Magazzini della Rinascente Milano Duomo Online")
            const section = createTemporaryObject(sectionMaker, root)
            section.width = 230
            tryCompare(cards(section), "length", 2)
            waitForRendering(section)
            compare(cutWithoutTip(section), [])
            fixture.addBills()
            fixture.addSubscriptions()
            const bills = createTemporaryObject(billsMaker, root)
            bills.width = 230
            waitForRendering(bills)
            compare(cutWithoutTip(bills), [])
        }

        // In a narrow section the offer's names are cut after two lines, and show whole under
        // the pointer.
        function test_aCutMoveOfferShowsWholeUnderThePointer() {
            fixture.addSubscriptions()
            const section = createTemporaryObject(billsMaker, root)
            section.width = 330
            const detail = findChild(findChild(section, "billsMoveOffer"), "billsMoveDetail")
            tryVerify(() => detail.truncated)
            mouseMove(detail, 10, detail.height / 2)
            tryVerify(() => findChild(detail, "cutTextTip") !== null && findChild(detail, "cutTextTip").visible, 3000)
            compare(findChild(detail, "cutTextTip").text, detail.text)
        }

        function lightness(c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b }

        // A card is drawn for the page it sits on, and follows it when the page turns light or
        // dark: a white card with dark text, a graphite one with light text, the second line
        // readable too; a pill is a faint wash of its own text colour.
        function test_cardsFollowTheLightOrDarkPage_data() {
            return [{ tag: "bill", bills: true, title: "payee", second: "billSubtitle", pill: "duePill" },
                    { tag: "order", bills: false, title: "merchant", second: "subtitle", pill: "status" }]
        }
        function test_cardsFollowTheLightOrDarkPage(data) {
            if (data.bills)
                fixture.addBills()
            else
                fixture.add("parcel", "GLS")
            const section = createTemporaryObject(data.bills ? billsMaker : sectionMaker, root, { dark: false })
            const card = data.bills ? findChild(section, "billCard") : cards(section)[0]
            verify(card)
            for (const dark of [false, true, false]) {
                section.dark = dark
                backdrop.color = dark ? "#0B0B0D" : "#F4F4F5"
                const fill = lightness(card.color)
                compare(fill > 0.5, !dark, "card fill, dark " + dark)
                verify(Math.abs(lightness(findChild(card, data.title).color) - fill) > 0.6, "title on its card, dark " + dark)
                verify(Math.abs(lightness(findChild(card, data.second).color) - fill) > 0.3, "second line on its card, dark " + dark)
                verify(Math.abs(lightness(card.border.color) - fill) < 0.2, "the outline stays quiet, dark " + dark)
            }
            const pill = findChild(card, data.pill)
            const word = findChild(pill, "pillText").color
            fuzzyCompare(pill.color.a, 0.13, 0.005)
            fuzzyCompare(pill.color.r, word.r, 0.005)
            fuzzyCompare(pill.color.g, word.g, 0.005)
            fuzzyCompare(pill.color.b, word.b, 0.005)
            verify(word.a > 0.99)
        }

        // A section's message line tells what failed as an error: the warning mark and its text
        // in red, read as "Error: …". The next answer that works takes the line away again.
        function test_aFailureIsDrawnAsAnErrorAndGoesWithTheNextAnswer_data() {
            return [
                { tag: "bills: a move that can't be saved", bills: true, line: "billsMessage", dark: false,
                  prepare: () => fixture.addSubscriptions(),
                  fail: (section) => mouseClick(findChild(findChild(section, "billsMoveOffer"), "billsMove")),
                  text: "Couldn't move Enel Energia, Fastweb into your bills: the files couldn't be saved. They stay with your subscriptions.",
                  work: (section) => mouseClick(findChild(findChild(section, "billsMoveOffer"), "billsKeep")) },
                { tag: "orders: an answer that can't be saved", bills: false, line: "message", dark: true,
                  prepare: () => { fixture.add("maybe", "Shop"); fixture.add("maybe", "Other shop") },
                  fail: (section) => mouseClick(findChild(section, "yes")),
                  textStart: "Your orders couldn't be saved: ",
                  work: (section) => { fixture.reset(); fixture.add("maybe", "Shop"); mouseClick(findChild(section, "yes")) } },
                { tag: "loose ends: no mail program to reply with", bills: false, line: "looseEndsMessage", dark: false,
                  prepare: () => fixture.addLooseEnds(),
                  fail: (section) => mouseClick(findChild(rowsOf(findChild(section, "looseEnds"), "looseEnd")[0], "looseEndReply")),
                  text: "There's no mail program set up to open this mail.",
                  work: (section) => mouseClick(findChild(rowsOf(findChild(section, "looseEnds"), "looseEnd")[0], "looseEndDone")) }
            ]
        }
        function test_aFailureIsDrawnAsAnErrorAndGoesWithTheNextAnswer(data) {
            backdrop.color = data.dark ? "#0B0B0D" : "#F4F4F5"
            data.prepare()
            const section = createTemporaryObject(data.bills ? billsMaker : sectionMaker, root, { dark: data.dark })
            const line = findChild(section, data.line)
            verify(!line.visible)
            fixture.breakSaving()
            data.fail(section)
            tryVerify(() => line.visible)
            const mark = findChild(line, "mark")
            const text = findChild(line, "text")
            if (data.text)
                compare(text.text, data.text)
            else
                verify(text.text.startsWith(data.textStart), text.text)
            verify(line.failed)
            verify(mark.visible)
            compare(mark.name, "exclamationmark.triangle.fill")
            verify(Qt.colorEqual(mark.color, Theme.red))
            verify(Qt.colorEqual(text.color, Theme.red))
            compare(line.Accessible.name, "Error: " + text.text)
            grabImage(section).save(screenshotFolder + "/message-" + data.line + ".png")

            fixture.unbreakSaving()
            data.work(section)
            tryVerify(() => !line.visible)
            verify(!line.failed)
            verify(!mark.visible)
        }

        function test_sentBackLeavesTheOpenReturns() {
            fixture.add("delivered", "Zalando")
            const section = createTemporaryObject(sectionMaker, root)
            tryCompare(findChild(findChild(section, "ordersTitle"), "detail"), "text", "1 can still go back")
            fixture.section.markReturn(cards(section)[0].view.orderId, "sent")
            compare(fixture.statusOf(0), "Returned")
            tryCompare(findChild(findChild(section, "ordersTitle"), "detail"), "text", "From your mail — confirmations, shipping and delivery")
        }
    }
}
