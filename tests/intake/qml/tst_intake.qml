import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Health
import Mivel.Intake

Item {
    id: root
    width: 560
    height: 720

    HealthBackdrop { anchors.fill: parent }

    readonly property var paid: ({
        id: "r1", name: "estratto-conto-marzo.pdf", doing: "Reading your statement", noun: "payments",
        found: [
            { id: "a", name: "Esselunga", value: "€42.10", tint: "#10B981", alert: false },
            { id: "b", name: "Enel Energia", value: "€88.00", tint: "#F59E0B", alert: true, change: "+12%", better: false },
            { id: "c", name: "Netflix", value: "€12.99", tint: "#EF4444", alert: false },
            { id: "d", name: "Refund", value: "€5.00", tint: "#3B82F6", alert: false, change: "back", better: true }
        ],
        summary: "4 payments added to Money",
        foundAt: new Date()
    })

    Column {
        x: 20; y: 20
        width: 520
        spacing: 14

        FlyToCard {
            id: flight
            width: parent.width
            height: card.implicitHeight
            ReadingCard { id: card; width: parent.width; reading: root.paid; tint: Theme.green }
        }
        DropZone {
            id: zone
            width: parent.width
            height: 150
            title: "Drop it here"
            subtitle: "Statements and receipts go to Money"
            tint: Theme.green
        }
        LandingGlow {
            id: glow
            width: parent.width
            height: 90
            token: 0
            radius: 22
            tint: Theme.green
            HealthCard { anchors.fill: parent; radius: 22 }
        }
    }

    Component {
        id: cardMaker
        ReadingCard { width: 400 }
    }
    Component {
        id: glowMaker
        LandingGlow { width: 100; height: 40; token: 3; onAppear: true; Rectangle { anchors.fill: parent } }
    }
    Component {
        id: stillCardMaker
        ReadingCard { width: 400; Design.still: true }
    }
    Component {
        id: stillGlowMaker
        LandingGlow { width: 100; height: 40; token: 3; onAppear: true; Design.still: true; Rectangle { anchors.fill: parent } }
    }
    Component {
        id: stillZoneMaker
        DropZone { width: 300; height: 120; title: "Drop it here"; Design.still: true }
    }
    Component {
        id: zoneOnBlackMaker
        Rectangle {
            width: 500; height: 420; color: "black"
            DropZone { anchors.fill: parent; title: "Drop it here"; tint: "#FF2D55"; dark: true; Design.still: true }
        }
    }
    Component {
        id: pageZoneMaker
        DropZone { width: 900; height: 600; title: "Drop it here"; subtitle: "Blood tests are read on this computer"; tint: Theme.violet }
    }
    Component {
        id: pageUnderCardMaker
        Item {
            property int clicks: 0
            property bool white: false
            width: 900; height: 500
            Rectangle { anchors.fill: parent; visible: parent.white; color: Theme.codeField }
            MouseArea { anchors.fill: parent; onClicked: parent.clicks += 1 }
            ReadingCard {
                objectName: "cardOverPage"
                width: 900
                dark: true
                reading: root.paid
            }
        }
    }
    Component {
        id: violetGlowMaker
        LandingGlow { width: 300; height: 60; token: 0; radius: 22; tint: Theme.violet; Item { anchors.fill: parent } }
    }
    TextMetrics { id: metrics }
    Component {
        id: zoneMaker
        DropZone { width: 300; height: 120; title: "Drop it here" }
    }

    TestCase {
        name: "Intake"
        when: windowShown

        function init() {
            look.setDark(true)
            look.setReduceMotion(false)
        }

        function rowsOf(item) {
            const rows = []
            const stack = [item]
            while (stack.length > 0) {
                const next = stack.pop()
                for (let i = 0; i < next.children.length; ++i) {
                    const child = next.children[i]
                    if (child.objectName === "foundRow")
                        rows.push(child)
                    stack.push(child)
                }
            }
            // In the card's order, across its two columns.
            return rows.sort((a, b) => (a.place || 0) - (b.place || 0))
        }

        function test_readingCardRevealsFoundRowsOneAfterAnother() {
            const made = createTemporaryObject(cardMaker, root, { reading: { id: "r", name: "receipt.jpg", doing: "Reading your receipt", noun: "payment" } })
            verify(findChild(made, "readingSpinner").visible)
            compare(findChild(made, "readingDoing").text, "Reading your receipt")
            verify(!findChild(made, "readingSummary").visible)
            made.reading = root.paid
            const rows = rowsOf(made)
            compare(rows.length, 4)
            // At first none is shown, then the first before the last.
            verify(!rows[3].revealed)
            compare(rows[3].transform[0].x, 18)
            tryVerify(() => rows[0].revealed, 5000)
            verify(!rows[3].revealed)
            tryVerify(() => rows[3].revealed, 5000)
            tryCompare(rows[3].transform[0], "x", 0, 3000)
            verify(!findChild(made, "readingSpinner").visible)
            compare(findChild(made, "readingSummary").text, "4 payments added to Money")
        }

        function rowsOfMany(n) {
            const rows = []
            for (let i = 0; i < n; ++i)
                rows.push({ id: "r" + i, name: "Row " + i, value: String(i), tint: "", alert: i === 0 })
            return rows
        }
        function rowsIn(column) { return rowsOf(column).length }

        // The heading says how many were found once the file is read; at most 14 rows show, the
        // left column holding the first half rounded up; a failure says why in orange.
        function test_readingCardHeadingColumnsAndFailure_data() {
            return [
                { tag: "being read", reading: { id: "a", name: "scan.pdf", doing: "Reading your statement", noun: "payments" },
                  count: "", left: 0, right: 0, failed: "" },
                { tag: "none found", reading: { id: "b", name: "scan.pdf", doing: "Reading", noun: "results", found: [], foundAt: new Date() },
                  count: "0 results found", left: 0, right: 0, failed: "" },
                { tag: "read, no rows", reading: { id: "f", name: "scan.pdf", doing: "Reading", noun: "results", foundAt: new Date() },
                  count: "0 results found", left: 0, right: 0, failed: "" },
                { tag: "rows not yet timed", reading: { id: "g", name: "scan.pdf", doing: "Reading", noun: "results", found: rowsOfMany(2) },
                  count: "", left: 0, right: 0, failed: "" },
                { tag: "five found", reading: { id: "c", name: "scan.pdf", doing: "Reading", noun: "results", found: rowsOfMany(5), foundAt: new Date() },
                  count: "5 results found", left: 3, right: 2, failed: "" },
                { tag: "twenty found", reading: { id: "d", name: "scan.pdf", doing: "Reading", noun: "payments", found: rowsOfMany(20), foundAt: new Date() },
                  count: "20 payments found", left: 7, right: 7, failed: "" },
                { tag: "failed", reading: { id: "e", name: "scan.pdf", doing: "Reading", noun: "results", failed: "This PDF has no text Mivel can read." },
                  count: "", left: 0, right: 0, failed: "This PDF has no text Mivel can read." },
            ]
        }
        function test_readingCardHeadingColumnsAndFailure(data) {
            const made = createTemporaryObject(stillCardMaker, root, { reading: data.reading })
            const count = findChild(made, "readingCount")
            compare(count.visible, data.count !== "")
            if (data.count !== "")
                compare(count.text, data.count)
            compare(findChild(made, "readingDoing").visible, data.count === "" && data.failed === "")
            compare(rowsIn(findChild(made, "foundLeft")), data.left)
            compare(rowsIn(findChild(made, "foundRight")), data.right)
            const failed = findChild(made, "readingFailed")
            compare(failed.visible, data.failed !== "")
            if (data.failed !== "") {
                compare(failed.text, data.failed)
                compare(failed.color, Qt.color("#FF9F0A"))
            }
            // An alert's value is red; the seal shows once something was found.
            if (data.left > 0)
                compare(findChild(rowsOf(findChild(made, "foundLeft"))[0], "foundValue").color, Qt.color("#FF453A"))
            compare(findChild(made, "readingSeal").visible, data.count !== "")
            // No file to preview: a white sheet in a portrait pane.
            const pane = findChild(made, "readingPane")
            compare(pane.width, 230)
            compare(pane.height, 325)
            verify(findChild(made, "readingSheet").visible)
        }

        // While a file is read each dot swells and brightens together, then rests small and dim.
        function test_readingDotsSwellAndBrighten() {
            const made = createTemporaryObject(cardMaker, root, { reading: { id: "s", name: "scan.pdf", doing: "Reading", noun: "results" } })
            const dot = findChild(findChild(made, "readingSpinner"), "readingDot")
            verify(dot)
            let largest = 0, smallest = 2
            for (let i = 0; i < 40; ++i) {
                wait(20)
                largest = Math.max(largest, dot.scale)
                smallest = Math.min(smallest, dot.scale)
                fuzzyCompare(dot.opacity, 0.45 + 0.55 * (dot.scale - 0.6) / 0.6, 0.02)
            }
            verify(largest > 1.0, "the dot swells: " + largest)
            verify(smallest < 0.7, "and rests small: " + smallest)
        }

        function test_failedReadingSaysWhy() {
            const made = createTemporaryObject(cardMaker, root, { reading: { id: "r", name: "scan.pdf", doing: "Reading", noun: "results", failed: "This PDF has no text Mivel can read." } })
            verify(findChild(made, "readingFailed").visible)
            compare(findChild(made, "readingFailed").text, "This PDF has no text Mivel can read.")
            verify(!findChild(made, "readingDoing").visible)
            verify(!findChild(made, "readingSpinner").visible)
        }

        function test_aStillCardShowsEveryRowAtOnce() {
            const made = createTemporaryObject(stillCardMaker, root, { reading: root.paid })
            const rows = rowsOf(made)
            compare(rows.length, 4)
            for (const row of rows) {
                verify(row.revealed)
                compare(row.opacity, 1)
            }
        }

        // Every text follows the desktop's scheme, the quiet ones too.
        function test_textsFollowTheScheme() {
            const texts = [findChild(zone, "zoneTitle"), findChild(zone, "zoneSubtitle"), findChild(card, "readingName")]
            const inDark = texts.map(t => t.color.toString())
            look.setDark(false)
            for (let i = 0; i < texts.length; ++i)
                verify(texts[i].color.toString() !== inDark[i], texts[i].objectName)
            // ...and draws as one made in light would.
            const fresh = createTemporaryObject(zoneMaker, root, { subtitle: "x" })
            compare(findChild(zone, "zoneSubtitle").color, findChild(fresh, "zoneSubtitle").color)
            compare(findChild(zone, "zoneTitle").color, findChild(fresh, "zoneTitle").color)
        }

        function test_flightFollowsProgress() {
            const holder = findChild(flight, "flight")
            flight.p = 1
            compare(holder.opacity, 0)
            compare(holder.transform[0].xScale, 0.6)
            compare(holder.transform[0].origin.x, holder.width)
            compare(holder.transform[1].x, 140)
            compare(holder.transform[1].y, -70)
            // Reduced motion: it only fades.
            look.setReduceMotion(true)
            compare(holder.transform[0].xScale, 1)
            compare(holder.transform[1].x, 0)
            compare(holder.opacity, 0)
            flight.p = 0
            compare(holder.opacity, 1)
        }

        // The target covers the page it is laid over: the dimmed page and the border fill it,
        // the icon and texts sit in its middle, the rings grow and fade while it shows.
        function test_dropZoneCoversThePage() {
            const made = createTemporaryObject(pageZoneMaker, root)
            tryCompare(findChild(made, "zone"), "scale", 1, 5000)
            const backdrop = findChild(made, "zoneBackdrop")
            compare(backdrop.width, 900)
            compare(backdrop.height, 600)
            compare(findChild(made, "zoneBorder").width, 900)
            const zone = findChild(made, "zone")
            const middle = zone.mapToItem(made, zone.width / 2, zone.height / 2)
            fuzzyCompare(middle.x, 450, 1)
            fuzzyCompare(middle.y, 300, 1)
            compare(findChild(made, "zoneTitle").font.pixelSize, 24)
            const ring = findChild(made, "zoneRing")
            const first = ring.width
            tryVerify(() => ring.width !== first, 3000)
            verify(ring.width >= 96 && ring.width <= 216)
            // Reduced motion: the rings stand.
            look.setReduceMotion(true)
            const stood = ring.width
            wait(200)
            compare(ring.width, stood)
        }

        function test_dropZoneComesInByItself() {
            const made = createTemporaryObject(zoneMaker, root)
            verify(made.appeared)
            tryCompare(findChild(made, "zone"), "opacity", 1, 5000)
            tryCompare(findChild(made, "zone"), "scale", 1, 5000)
            compare(findChild(made, "zoneTitle").text, "Drop it here")
            verify(!findChild(made, "zoneSubtitle").visible)
            const still = createTemporaryObject(stillZoneMaker, root)
            compare(findChild(still, "zone").opacity, 1)
        }

        function test_glowOnEachLandingNotOnFirstShowing() {
            const halo = findChild(glow, "glowHalo")
            compare(halo.opacity, 0)
            verify(isNaN(glow.landedAt.getTime()))
            glow.token = 1
            verify(glow.glowing)
            tryVerify(() => halo.opacity > 0.5, 3000)
            verify(!isNaN(glow.landedAt.getTime()))
            tryCompare(halo, "opacity", 0, 5000)
            tryVerify(() => !glow.glowing, 5000)
        }

        // A landing sends a sheen across the card from left to right, gone once it has crossed;
        // the glow rises in a quarter second and is still fading after a second.
        function test_glowSheenCrossesTheCard() {
            const sheen = findChild(glow, "glowSheen")
            const clip = findChild(glow, "glowSheenClip")
            verify(!clip.visible)
            glow.token = glow.token + 1
            verify(clip.visible)
            const first = sheen.x
            const halo = findChild(glow, "glowHalo")
            // The halo's opacity at the moment the sheen has crossed: read then, not after a fixed
            // wait a loaded machine may overrun.
            let haloWhenCrossed = -1
            const crossed = () => { if (!clip.visible) haloWhenCrossed = halo.opacity }
            clip.visibleChanged.connect(crossed)
            tryVerify(() => sheen.x > first + glow.width / 2, 3000)
            tryVerify(() => !clip.visible, 5000)
            clip.visibleChanged.disconnect(crossed)
            verify(haloWhenCrossed > 0, "the glow still fades")
            tryCompare(halo, "opacity", 0, 5000)
        }

        function test_glowOnAppearWhenAsked() {
            const made = createTemporaryObject(glowMaker, root)
            verify(made.glowing)
            const still = createTemporaryObject(stillGlowMaker, root)
            verify(!still.glowing)
            compare(findChild(still, "glowHalo").opacity, 0)
        }

        // The card and what lies behind it take no click: a press on it reaches the page below.
        function test_clicksPassThroughTheCard() {
            const page = createTemporaryObject(pageUnderCardMaker, root)
            const made = findChild(page, "cardOverPage")
            mouseClick(made, made.width / 2, made.height / 2)
            compare(page.clicks, 1)
            mouseClick(findChild(made, "readingPane"), 20, 20)
            compare(page.clicks, 2)
        }

        // A white page behind the card doesn't show through its face.
        function test_thePageDoesNotShowThroughTheCard() {
            const page = createTemporaryObject(pageUnderCardMaker, root, { white: true })
            const made = findChild(page, "cardOverPage")
            waitForRendering(page)
            const onWhite = grabImage(page).pixel(500, made.height - 16)
            page.white = false
            waitForRendering(page)
            const onDark = grabImage(page).pixel(500, made.height - 16)
            verify(onWhite.r - onDark.r < 0.08, "white shows through: " + onWhite + " over " + onDark)
        }

        // The count counts up to the rows found; the check draws itself in once the seal shows;
        // the page comes tilted and below its place and settles flat in place.
        function test_readingCardMovesInTime() {
            const made = createTemporaryObject(cardMaker, root, { reading: { id: "t", name: "scan.pdf", doing: "Reading", noun: "results" } })
            const tilt = findChild(made, "readingPane").transform[0]
            const drop = findChild(made, "readingPane").transform[1]
            verify(tilt.angle > 5, "it comes tilted: " + tilt.angle)
            verify(made.scale < 1, "and small: " + made.scale)
            tryCompare(tilt, "angle", 0, 3000)
            tryCompare(made, "scale", 1, 3000)
            tryCompare(drop, "y", 0, 3000)
            made.reading = { id: "t", name: "scan.pdf", doing: "Reading", noun: "results", found: rowsOfMany(12), foundAt: new Date() }
            const count = findChild(made, "readingCount")
            const seal = findChild(made, "readingSeal")
            const check = findChild(made, "readingCheck")
            let lower = false, partly = false
            for (let i = 0; i < 150 && !(count.text === "12 results found" && seal.drawn === 1); ++i) {
                lower = lower || /^([0-9]|1[01]) results found$/.test(count.text)
                partly = partly || (seal.visible && seal.drawn > 0 && seal.drawn < 1 && check.visible)
                wait(10)
            }
            verify(lower, "the count went through a smaller number")
            verify(partly, "the check was once partly drawn")
            tryCompare(count, "text", "12 results found", 3000)
            tryCompare(seal, "drawn", 1, 3000)
            verify(check.visible)
            // Reduced motion: all at once.
            const still = createTemporaryObject(stillCardMaker, root, { reading: { id: "u", name: "scan.pdf", doing: "Reading", noun: "results", found: rowsOfMany(3), foundAt: new Date() } })
            compare(findChild(still, "readingCount").text, "3 results found")
            compare(findChild(still, "readingSeal").drawn, 1)
            compare(findChild(still, "readingPane").transform[0].angle, 0)
        }

        // The rows' block keeps its height, so the card doesn't grow when the rows come in.
        function test_cardKeepsItsHeightAsRowsComeIn() {
            const made = createTemporaryObject(stillCardMaker, root, { reading: { id: "h", name: "scan.pdf", doing: "Reading", noun: "results" } })
            const reading = made.implicitHeight
            compare(findChild(made, "foundBlock").height, 217)
            for (const n of [1, 5, 14, 20]) {
                made.reading = { id: "h", name: "scan.pdf", doing: "Reading", noun: "results", found: rowsOfMany(n), foundAt: new Date() }
                compare(findChild(made, "foundBlock").height, 217, n + " rows")
                compare(made.implicitHeight, reading, n + " rows")
            }
        }

        // The card's edge is a line in the tint at the top left, fading to a faint white at the
        // bottom right.
        function test_readingCardEdgeGoesFromTheTintToWhite() {
            const made = createTemporaryObject(stillCardMaker, root, { reading: root.paid, tint: Theme.violet, dark: true })
            waitForRendering(made)
            const image = grabImage(made)
            verify(image.width >= 400, "grabbed " + image.width + " × " + image.height)
            const top = image.pixel(100, 0)
            const bottom = image.pixel(300, image.height - 1)
            verify(top.b - top.g > 0.15, "the top edge is violet: " + top)
            verify(Math.abs(bottom.b - bottom.g) < 0.1, "the bottom edge is no longer: " + bottom)
        }

        // Sizes between whole pixels are drawn as given: wider than the pixel below, narrower
        // than the pixel above.
        function test_halfPixelSizes_data() {
            return [
                { tag: "subtitle", name: "readingSummary", size: 12.5, weight: Font.Medium },
                { tag: "row name", name: "foundName", size: 12.5, weight: Font.DemiBold },
                { tag: "change", name: "foundChange", size: 10.5, weight: Font.Bold },
                { tag: "drop target's second line", name: "zoneSubtitle", size: 13.5, weight: Font.Medium },
            ]
        }
        function test_halfPixelSizes(data) {
            const made = data.name === "zoneSubtitle"
                ? createTemporaryObject(stillZoneMaker, root, { subtitle: "Statements and receipts go to Money", width: 500 })
                : createTemporaryObject(stillCardMaker, root, { reading: root.paid })
            let text = findChild(made, data.name)
            if (data.name === "foundChange")
                text = findChild(rowsOf(made).find(r => r.modelData.change === "+12%"), "foundChange")
            verify(text && text.text !== "", data.name)
            const width = size => {
                metrics.font.pixelSize = size
                metrics.font.weight = data.weight
                metrics.text = text.text
                return metrics.advanceWidth
            }
            // The glyphs as laid out and drawn, through every scale between them and the window.
            const label = text.children[0]
            const drawn = label.mapToItem(null, label.implicitWidth, 0).x - label.mapToItem(null, 0, 0).x
            verify(drawn > width(Math.floor(data.size)) + 0.3, drawn + " over " + width(Math.floor(data.size)))
            verify(drawn < width(Math.ceil(data.size)) - 0.3, drawn + " under " + width(Math.ceil(data.size)))
        }

        // A landing lights the card's edge from the tint at the top left to green halfway.
        function test_landingLightsTheEdgeFromTheTintToGreen() {
            const made = createTemporaryObject(violetGlowMaker, root)
            const halo = findChild(made, "glowHalo")
            made.token = 1
            tryVerify(() => halo.opacity > 0.85, 3000)
            const image = grabImage(made)
            const left = image.pixel(26, 0)
            const middle = image.pixel(150, 0)
            verify(left.b > left.g, "violet at the top left: " + left)
            verify(middle.g > middle.b, "green halfway: " + middle)
        }

        // Where effects are drawn, the seal glows green onto the white page around it.
        function test_sealGlowsGreen() {
            if (!Appearance.effects || GraphicsInfo.api === GraphicsInfo.Software)
                skip("this renderer draws no glow")
            const made = createTemporaryObject(stillCardMaker, root, { reading: root.paid, dark: true })
            const seal = findChild(made, "readingSeal")
            verify(seal.visible)
            waitForRendering(made)
            const at = seal.mapToItem(made, seal.width + 6, seal.height / 2)
            const near = grabImage(made).pixel(Math.round(at.x), Math.round(at.y))
            verify(near.g - near.r > 0.03 && near.g - near.b > 0.02, "green beside the seal: " + near)
        }

        // Where effects are drawn, a row still coming in is blurred, and sharp once in place.
        function test_rowsComeIntoFocus() {
            if (!Appearance.effects || GraphicsInfo.api === GraphicsInfo.Software)
                skip("this renderer draws no blur")
            // Every frame on the way in is blurred; a loaded machine may draw the whole way in
            // one frame, so the card comes again until a frame on the way was seen.
            let between = []
            for (let attempt = 0; attempt < 5 && between.length === 0; ++attempt) {
                const made = createTemporaryObject(cardMaker, root, { reading: { id: "z", name: "scan.pdf", doing: "Reading", noun: "results" } })
                made.reading = { id: "z", name: "scan.pdf", doing: "Reading", noun: "results", found: rowsOfMany(6), foundAt: new Date() }
                const row = rowsOf(made)[5]
                const seen = []
                const look = () => { if (row.opacity > 0.05 && row.opacity < 0.95) seen.push(row.layer.enabled) }
                row.opacityChanged.connect(look)
                tryCompare(row, "opacity", 1, 3000)
                row.opacityChanged.disconnect(look)
                verify(!row.layer.enabled, "sharp once in place")
                between = seen
            }
            verify(between.length > 0, "a frame on the way in was drawn")
            verify(between.every(blurred => blurred), "blurred while it comes: " + between)
        }

        // Where effects are drawn, the icon's disc lights the page just around it in the tint,
        // through its soft halo and its shadow, fading before the next ring.
        function test_dropZoneDiscCastsTheTint() {
            if (!Appearance.effects || GraphicsInfo.api === GraphicsInfo.Software)
                skip("this renderer draws no blur or shadow")
            const made = createTemporaryObject(zoneOnBlackMaker, root)
            const disc = findChild(made, "zoneDisc")
            waitForRendering(made)
            const image = grabImage(made)
            const at = (distance) => {
                const p = disc.mapToItem(made, disc.width / 2 + distance, disc.height / 2)
                return image.pixel(Math.round(p.x), Math.round(p.y))
            }
            // Past the disc's edge (46) the tint fades away smoothly, no flat disc with an edge.
            const edge = at(50), beyond = at(56), page = at(76)
            verify(edge.r - beyond.r > 0.04, "the glow fades from the disc: " + edge + " to " + beyond)
            verify(beyond.r - page.r > 0.01, "and reaches past it: " + beyond + " over " + page)
        }

        function test_screenshots() {
            flight.p = 0
            tryVerify(() => rowsOf(card)[3].revealed, 5000)
            for (const dark of [true, false]) {
                look.setDark(dark)
                waitForRendering(root)
                grabImage(root).save(screenshotFolder + "/intake-" + (dark ? "dark" : "light") + ".png")
            }
        }
    }
}
