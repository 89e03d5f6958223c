import QtQuick
import QtTest
import Mivel.Paperwork

// The vault and year-end pack sections in a window, light and dark: the empty cards, the rows
// with their pills and amounts, search and filters, "Show all", removing, and the pack's tiles,
// items and "Claimed back". The life page draws its sections on its own dark page in either
// appearance, so both runs put them on that page; the appearance changes the kit's tints.
Item {
    id: root
    width: 900
    height: 1000

    Rectangle { id: backdrop; anchors.fill: parent; color: "#0B0B0D" }

    Component {
        id: vaultMaker
        VaultSection { width: root.width - 40; x: 20; y: 20; section: fixture.vault }
    }
    Component {
        id: rowMaker
        VaultRow { x: 20; y: 20 }
    }
    Component {
        id: partMaker
        RecordsPart { width: root.width - 40; x: 20; y: 20; parts: ({ documents: null, upkeep: null, vault: fixture.vault, yearpack: fixture.pack }) }
    }
    Component {
        id: packMaker
        YearPackSection { width: root.width - 40; x: 20; y: 20; section: fixture.pack }
    }

    TestCase {
        name: "VaultSections"
        when: windowShown

        function init() { fixture.reset() }

        function rows(section) {
            const list = findChild(section, "vaultList")
            const found = []
            function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "vaultRow")
                        found.push(c)
                    else
                        walk(c)
                }
            }
            walk(list)
            return found
        }

        function test_vault_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_vault(data) {
            fixture.setDark(data.dark)
            const section = createTemporaryObject(vaultMaker, root)
            verify(findChild(section, "vaultEmpty").visible)
            verify(!findChild(section, "vaultList").visible)
            fixture.addReceipts(10)
            tryVerify(() => findChild(section, "vaultList").visible)
            verify(!findChild(section, "vaultEmpty").visible)
            compare(rows(section).length, 8)
            compare(findChild(section, "showAllEntries").text, "Show all 10")
            const first = rows(section)[0]
            compare(findChild(first, "vaultTitle").text, "Studio Dentistico 0")
            compare(findChild(first, "vaultDetail").text, "9 Mar 2026 · Medical")
            verify(findChild(first, "warrantyPill").visible)
            compare(findChild(findChild(first, "warrantyPill"), "pillText").text, "Warranty to Apr 2027")
            compare(findChild(rows(section)[1], "vaultTitle").text, "Brico Casa 1 · Lampada Led")
            waitForRendering(section)
            grabImage(section).save(screenshotFolder + "/vault-" + data.tag + ".png")

            // Hovering shows Open for the row with a copy; it opens that copy.
            mouseMove(first, first.width / 2, first.height / 2)
            tryVerify(() => findChild(first, "openCopy").visible)
            wait(50) // the row lays its buttons out once they show
            mouseClick(findChild(first, "openCopy"))
            compare(fixture.openedFiles().length, 1)
            verify(!findChild(rows(section)[1], "openCopy").visible)

            // The search reaches medical entries; the filter narrows what it found.
            fixture.vault.query = "dentist"
            tryCompare(rows(section), "length", 4)
            fixture.vault.filter = "home"
            tryVerify(() => findChild(section, "nothingMatches").visible)
            fixture.vault.query = "  "
            tryCompare(rows(section), "length", 6)
            fixture.vault.filter = "warranty"
            tryCompare(rows(section), "length", 1)
            fixture.vault.filter = "all"
            fixture.vault.showAll = true
            tryCompare(rows(section), "length", 10)
            compare(findChild(section, "showAllEntries").text, "Show fewer")

            // Removing one: it leaves the list and the vault.
            const last = rows(section)[9]
            mouseMove(last, 10, 10)
            tryVerify(() => findChild(last, "removeEntry").visible)
            wait(50)
            mouseClick(findChild(last, "removeEntry"))
            tryCompare(rows(section), "length", 9)
            compare(fixture.kept(), 9)
        }

        // A title cut to fit the row shows whole in the row's tooltip, above where it was found.
        function test_aCutTitleShowsWholeOnTheRow() {
            const whole = "Brico Casa Milano Lambrate · Lampada Led, Trapano a percussione"
            const row = createTemporaryObject(rowMaker, root, { row: { id: "1", title: whole, detail: "9 Mar 2026",
                                                                       amount: "€89", evidence: "Brico Casa, from your mail" } })
            row.width = 300
            const title = findChild(row, "vaultTitle")
            tryVerify(() => title.truncated)
            const tip = findChild(row, "rowTip")
            compare(tip.text, whole + "\nBrico Casa, from your mail")
            mouseMove(root, root.width - 5, root.height - 5)
            mouseMove(row, 40, row.height / 2)
            tryVerify(() => tip.visible, 3000)
            row.width = 800
            tryCompare(tip, "text", "Brico Casa, from your mail")
        }

        // Every kind, category and control draws its own glyph, never the neutral mark.
        function test_everySymbolHasAGlyph() {
            compare(fixture.unknownSymbols(), [])
        }

        // The receipts switch hides the vault section and the year-end pack on the page (nothing of
        // the ledger is gathered for it), and turning it on again brings both back, with the rows.
        function test_receiptsSwitchHidesTheVault() {
            fixture.addReceipts(2)
            const part = createTemporaryObject(partMaker, root)
            const vault = findChild(part, "vaultSection")
            const pack = findChild(part, "yearPackSection")
            verify(vault.visible)
            tryVerify(() => fixture.packIdle())
            verify(pack.visible)
            verify(fixture.pack.lines.length > 0)
            fixture.setReceipts(false)
            tryVerify(() => !vault.visible)
            verify(!pack.visible)
            compare(fixture.pack.lines.length, 0)
            verify(!fixture.pack.canExport)
            fixture.setReceipts(true)
            tryVerify(() => vault.visible)
            tryVerify(() => pack.visible)
            compare(rows(vault).length, 2)
            tryVerify(() => fixture.pack.lines.length > 0)
        }

        // In a narrow pack each cut text of the tiles, the year switch and the items shows whole
        // under the pointer.
        function test_aNarrowPackShowsCutTextsWhole() {
            fixture.addReceipts(4)
            const section = createTemporaryObject(packMaker, root)
            tryCompare(fixture.pack, "detail", "Tax year 2026 · 3 items")
            fixture.pack.showLines = true
            section.width = 300
            tryVerify(() => findChild(section, "packItems").visible)
            waitForRendering(section)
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
            walk(section)
            compare(found, [])
        }

        function test_yearPack_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_yearPack(data) {
            fixture.setDark(data.dark)
            const section = createTemporaryObject(packMaker, root)
            tryVerify(() => fixture.packIdle())
            verify(findChild(section, "packEmpty").visible)
            verify(!findChild(section, "exportPack").enabled)
            compare(fixture.pack.detail, "Tax year 2026 · 0 items")
            fixture.addReceipts(4)
            tryCompare(fixture.pack, "detail", "Tax year 2026 · 3 items")
            verify(!findChild(section, "packEmpty").visible)
            verify(findChild(section, "exportPack").enabled)
            compare(fixture.pack.tiles.length, 1)
            compare(fixture.pack.tiles[0].title, "Medical")
            compare(fixture.pack.tiles[0].amount, "€101.50")
            compare(fixture.pack.tiles[0].caption, "2 receipts · 1 card only")
            compare(findChild(section, "toggleItems").text, "Show the 3 items")
            fixture.pack.showLines = true
            tryVerify(() => findChild(section, "packItems").visible)
            compare(findChild(section, "toggleItems").text, "Hide the items")
            waitForRendering(section)
            grabImage(section).save(screenshotFolder + "/yearpack-" + data.tag + ".png")

            // Claiming the dentist's 43.00 receipt back: the tile shows what was paid out of pocket.
            const dentist = fixture.pack.lines.find(l => l.merchant === "Studio Dentistico 3")
            fixture.pack.setClaimed(dentist.id, true)
            tryCompare(fixture.pack.tiles[0], "caption", "2 receipts · 1 card only · €43 claimed back")
            compare(fixture.pack.tiles[0].amount, "€58.50")
            verify(fixture.claimedOnFile(3))
            const card = fixture.pack.lines.find(l => l.merchant === "Farmacia Verdi")
            fixture.pack.setClaimed(card.id, true)
            tryCompare(fixture.claimedPayments(), "length", 1)

            // Last year has nothing; the switch keeps both labels.
            fixture.pack.lastYear = true
            tryCompare(fixture.pack, "detail", "Tax year 2025 · 0 items")
            compare(fixture.pack.currentLabel, "2026")
            compare(fixture.pack.previousLabel, "2025")
        }
    }
}
