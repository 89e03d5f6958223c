import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Life

// The life page's drop overlay and landing glow, moving (the page test draws them still).
Item {
    id: root
    width: 900
    height: 700
    Design.pageOnScreen: true

    Rectangle { anchors.fill: parent; color: Graphite.canvas }

    readonly property var pdf: ({ id: "r1", name: "statement-march.pdf", doing: "Reading your statement", noun: "payments" })

    Component {
        id: overlayMaker
        DropOverlay { anchors.fill: parent }
    }
    Component {
        id: pageUnderOverlayMaker
        Item {
            property int clicks: 0
            anchors.fill: parent
            MouseArea { anchors.fill: parent; onClicked: parent.clicks += 1 }
            DropOverlay { objectName: "overlayOverPage"; anchors.fill: parent }
        }
    }
    Component {
        id: stillOverlayMaker
        DropOverlay { anchors.fill: parent; Design.still: true }
    }
    Component {
        id: pageMaker
        LifePage { anchors.fill: parent; life: fixture.life; page: fixture.page; bento: fixture.bento; watch: fixture.watch }
    }

    TestCase {
        name: "LifeDropOverlay"
        when: windowShown

        function init() {
            fixture.setDark(true)
        }

        function test_dropTargetWhileDraggingWithoutAReading() {
            const overlay = createTemporaryObject(overlayMaker, root)
            compare(findChild(overlay, "dropZone"), null)
            overlay.dropping = true
            tryVerify(() => findChild(overlay, "dropZone") !== null, 3000)
            const zone = findChild(overlay, "dropZone")
            compare(findChild(zone, "zoneTitle").text, "Drop it here")
            compare(findChild(zone, "zoneSubtitle").text, "Statements and receipts go to Money · documents are kept with the date they run out")
            compare(zone.tint, LifePageLook.green)
            // On the Documents part the line speaks of documents alone.
            overlay.documents = true
            compare(findChild(zone, "zoneSubtitle").text, "Kept with the date it runs out \u2014 never its number")
            overlay.documents = false
            // A reading hides the target.
            overlay.reading = root.pdf
            tryVerify(() => findChild(overlay, "dropZone") === null, 3000)
            verify(findChild(overlay, "readingFlight").visible)
        }

        function test_readingFadesInThenFliesOff() {
            const overlay = createTemporaryObject(overlayMaker, root)
            const flight = findChild(overlay, "readingFlight")
            verify(!flight.visible)
            overlay.reading = root.pdf
            verify(flight.visible)
            compare(findChild(flight, "readingName").text, "statement-march.pdf")
            tryCompare(flight, "opacity", 1, 3000)
            // The page behind is dimmed, black at 38 %, over the whole overlay.
            const backdrop = findChild(overlay, "readingBackdrop")
            verify(backdrop.visible)
            compare(backdrop.opacity, 1)
            compare(backdrop.width, overlay.width)
            compare(backdrop.height, overlay.height)
            fuzzyCompare(backdrop.color.a, 0.38, 0.01)
            // Over: the card keeps the last reading while it flies towards its card.
            overlay.reading = null
            tryVerify(() => flight.p > 0.2 && flight.p < 1, 3000)
            verify(flight.visible)
            verify(backdrop.opacity < 0.8)
            compare(findChild(flight, "readingName").text, "statement-march.pdf")
            tryVerify(() => !flight.visible, 3000)
            compare(flight.p, 0)
            // A new reading comes in whole again.
            overlay.reading = root.pdf
            verify(flight.visible)
            compare(flight.p, 0)
        }

        // The card and the dimmed page take no click: it reaches the page, and the card stays
        // until its reading is over.
        function test_aClickOnTheCardReachesThePage() {
            const page = createTemporaryObject(pageUnderOverlayMaker, root)
            const overlay = findChild(page, "overlayOverPage")
            overlay.reading = root.pdf
            const card = findChild(overlay, "readingCard")
            tryCompare(findChild(overlay, "readingFlight"), "opacity", 1, 3000)
            mouseClick(card)
            compare(page.clicks, 1)
            mouseClick(overlay, 10, overlay.height - 10)
            compare(page.clicks, 2)
            verify(findChild(overlay, "readingFlight").visible)
            compare(card.reading, root.pdf)
        }

        function test_stillOverlayLeavesAtOnce() {
            const overlay = createTemporaryObject(stillOverlayMaker, root)
            overlay.reading = root.pdf
            const flight = findChild(overlay, "readingFlight")
            compare(flight.opacity, 1)
            overlay.reading = null
            verify(!flight.visible)
        }

        // The page tells the overlay when its Documents part shows, and only then.
        function test_theDocumentsPartHasItsOwnDropLine() {
            fixture.life.part = "records"
            const page = createTemporaryObject(pageMaker, root)
            const overlay = findChild(page, "dropOverlay")
            verify(overlay !== null)
            verify(overlay.documents)
            fixture.life.part = "money"
            verify(!overlay.documents)
        }

        function test_latestPaymentsGlowWhenMoneyLands() {
            fixture.life.part = "payments"
            const page = createTemporaryObject(pageMaker, root)
            const glow = findChild(page, "latestGlow")
            verify(glow !== null)
            tryVerify(() => glow.visible, 3000)
            verify(!glow.glowing)
            fixture.land()
            tryVerify(() => glow.glowing, 3000)
            tryVerify(() => findChild(glow, "glowHalo").opacity > 0.5, 3000)
            fixture.life.part = "money"
        }

        function test_screenshot() {
            const overlay = createTemporaryObject(overlayMaker, root)
            overlay.reading = { id: "r2", name: "receipt.jpg", doing: "Reading your receipt", noun: "payment",
                                found: [{ id: "a", name: "Bar Roma", value: "€4.20", tint: "#10B981", alert: false }],
                                summary: "1 payment added to Money" }
            tryCompare(findChild(overlay, "readingFlight"), "opacity", 1, 3000)
            wait(400)
            waitForRendering(root)
            grabImage(root).save(screenshotFolder + "/lifepage-reading.png")
        }
    }
}
