import QtQuick
import QtQuick.Layouts
import QtTest
import Mivel.Ui
import Mivel.Paperwork

// The life page's Documents part as the page lays it out, in a window 1380 px wide: the order of
// its sections and the switches that hide them, the year-end pack's header, the documents'
// button row, empty card and search, and the car and home cards' controls. records-*.png are
// left in the test's folder.
Item {
    id: root
    width: 1380
    height: 900

    Rectangle { anchors.fill: parent; color: "#0B0B0D" }

    Component {
        id: partMaker
        RecordsPart { width: root.width - 64; x: 32; y: 22; parts: fixture.records }
    }

    // The part as the life page holds it: loaded into the page's column, filling its width.
    Component {
        id: pageMaker
        Flickable {
            property alias part: loader.item
            x: 32
            y: 22
            height: 860
            contentWidth: width
            contentHeight: column.implicitHeight
            ColumnLayout {
                id: column
                width: parent.width
                spacing: 20
                Loader {
                    id: loader
                    Layout.fillWidth: true
                    sourceComponent: RecordsPart { parts: fixture.records }
                }
            }
        }
    }

    TestCase {
        name: "RecordsPart"
        when: windowShown

        function init() {
            fixture.reset()
            fixture.clearDocuments()
        }

        function within(item, outer) {
            const p = item.mapToItem(outer, 0, 0)
            return { left: p.x, right: p.x + item.width, top: p.y, bottom: p.y + item.height }
        }
        function all(item, name) {
            const found = []
            function walk(i) {
                for (let k = 0; k < i.children.length; ++k) {
                    const c = i.children[k]
                    if (c.objectName === name)
                        found.push(c)
                    walk(c)
                }
            }
            walk(item)
            return found
        }

        // The pack's tiles stand under its header, each at least 200 px wide, inside the section
        // and above the item-list toggle, at the life window's narrow and wide widths.
        function test_packTilesStandUnderTheHeader_data() {
            return [{ tag: "1040", width: 1040 - 64 }, { tag: "1440", width: 1440 - 64 }]
        }
        function test_packTilesStandUnderTheHeader(data) {
            failOnWarning(/Polish loop|Binding loop/)
            fixture.addReceipts(4)
            const part = createTemporaryObject(partMaker, root, { width: data.width })
            const pack = findChild(part, "yearPackSection")
            tryVerify(() => fixture.packIdle())
            tryVerify(() => fixture.pack.lines.length > 0)
            waitForRendering(part)
            const picker = within(findChild(pack, "yearSwitch"), pack)
            const exporter = within(findChild(pack, "exportPack"), pack)
            const header = Math.max(picker.bottom, exporter.bottom)
            const toggle = within(findChild(pack, "toggleItems"), pack)
            const tiles = all(pack, "packTile")
            verify(tiles.length > 0)
            for (const tile of tiles) {
                const t = within(tile, pack)
                verify(tile.width >= 200, "a tile " + tile.width + " wide")
                verify(t.top >= header, "a tile at " + t.top + " over the header ending at " + header)
                verify(t.bottom <= toggle.top, "a tile over the toggle")
                verify(t.left >= 0 && t.right <= pack.width + 0.5, "a tile outside the section")
            }
            grabImage(part).save(screenshotFolder + "/records-pack-" + data.tag + ".png")
        }

        // With five documents, the vault, the pack and car and home kept, the sections stand one
        // under another in the page's column at the life window's widths: no section over the next,
        // every tile and button inside its section, laid out in one pass.
        function test_sectionsStandApartInThePage_data() {
            return [{ tag: "1040", width: 1040 - 64 }, { tag: "1320", width: 1320 - 64 }, { tag: "1440", width: 1440 - 64 }]
        }
        function test_sectionsStandApartInThePage(data) {
            failOnWarning(/Polish loop|Binding loop/)
            const kinds = [["passport", "Passport", 100], ["idCard", "Identity card", 20], ["insurance", "Home insurance", 50],
                           ["contract", "Phone contract", 400], ["drivingLicence", "Driving licence", -3]]
            const page = createTemporaryObject(pageMaker, root, { width: data.width })
            const part = page.part
            waitForRendering(page)
            // What is kept arrives once the page is up, as the stores load.
            for (const k of kinds)
                fixture.keepDocument(k[0], k[1], k[2])
            fixture.addReceipts(4)
            fixture.addUpkeep()
            tryVerify(() => fixture.packIdle())
            tryVerify(() => all(part, "documentGlow").length >= kinds.length)
            waitForRendering(page)
            const sections = ["documentsSection", "vaultSection", "yearPackSection", "upkeepSection"].map(n => findChild(part, n))
            for (const s of sections)
                verify(s.visible && s.height > 0, s.objectName + " shows")
            for (let i = 1; i < sections.length; ++i) {
                const above = within(sections[i - 1], page), below = within(sections[i], page)
                verify(above.bottom <= below.top + 0.5,
                       sections[i - 1].objectName + " ends at " + above.bottom + " under " + sections[i].objectName + " from " + below.top)
            }
            const inside = [["documentsSection", "documentGlow"], ["documentsSection", "addDocument"],
                            ["documentsSection", "findDocuments"], ["yearPackSection", "packTile"],
                            ["upkeepSection", "jobCard"], ["upkeepSection", "paperCard"]]
            for (const pair of inside) {
                const section = findChild(part, pair[0])
                for (const item of all(section, pair[1])) {
                    const b = within(item, section)
                    verify(b.left >= -0.5 && b.right <= section.width + 0.5 && b.top >= -0.5 && b.bottom <= section.height + 0.5,
                           pair[1] + " at " + JSON.stringify(b) + " outside " + pair[0] + " " + section.width + "×" + section.height)
                }
            }
            verify(within(part, page).right <= data.width + 0.5, "the part inside the page's column")
            verify(page.contentHeight >= within(sections[sections.length - 1], page.contentItem).bottom - 0.5, "the page scrolls to the last section")
            grabImage(page).save(screenshotFolder + "/records-page-" + data.tag + ".png")
        }

        // The tax year picker sits whole between the title and Export, 180 px wide, and its
        // previous-year segment switches the year where the user sees it.
        function test_yearSwitchSitsBetweenTheTitleAndExport() {
            failOnWarning(/Polish loop/)
            fixture.addReceipts(3)
            const part = createTemporaryObject(partMaker, root)
            const pack = findChild(part, "yearPackSection")
            tryVerify(() => fixture.packIdle())
            waitForRendering(part)
            const picker = findChild(pack, "yearSwitch")
            const exporter = findChild(pack, "exportPack")
            const s = within(picker, pack), e = within(exporter, pack)
            compare(picker.width, 180)
            verify(s.left >= 0, "inside the section")
            verify(s.right <= e.left, "wholly left of Export: " + s.right + " > " + e.left)
            verify(e.right <= pack.width + 0.5, "Export inside the section")
            const previous = findChild(pack, "previousYear")
            const p = within(previous, pack)
            verify(p.right <= e.left)
            verify(previous.width > 80, "the whole label shows")
            mouseClick(previous, previous.width / 2, previous.height / 2)
            tryCompare(fixture.pack, "lastYear", true)
            grabImage(root).save(screenshotFolder + "/records-yearpack.png")
        }

        // Documents, then the vault and the year-end pack while receipts are on, then car and
        // home; with receipts off neither the vault nor the pack shows.
        function test_sectionOrderAndSwitches_data() {
            return [{ tag: "receipts on", receipts: true }, { tag: "receipts off", receipts: false }]
        }
        function test_sectionOrderAndSwitches(data) {
            fixture.addReceipts(2)
            fixture.setReceipts(data.receipts)
            const part = createTemporaryObject(partMaker, root)
            const documents = findChild(part, "documentsSection")
            const vault = findChild(part, "vaultSection")
            const pack = findChild(part, "yearPackSection")
            const upkeep = findChild(part, "upkeepSection")
            tryVerify(() => fixture.packIdle())
            compare(vault.visible, data.receipts)
            compare(pack.visible, data.receipts)
            verify(upkeep.visible)
            verify(documents.y < upkeep.y)
            if (data.receipts) {
                verify(documents.y < vault.y)
                verify(vault.y < pack.y)
                verify(pack.y < upkeep.y, "car and home after the receipts")
            }
        }

        // A section's message line is drawn as an error (a warning mark, red) only for what failed
        // or was refused; what worked, or is still under way, keeps its own mark and grey ink.
        function test_messageLineLooksFailedOnlyForAFailure_data() {
            return [
                { tag: "vault: a web address is refused", section: "vaultSection", line: "vaultMessage",
                  act: () => fixture.records.vault.addFiles(["https://example.com/receipt.pdf"]),
                  text: "Only files on this computer can be kept in the vault.", failed: true },
                { tag: "vault: a file that is no paper is refused", section: "vaultSection", line: "vaultMessage",
                  act: () => fixture.records.vault.addFiles([Qt.resolvedUrl("tst_records.qml")]),
                  text: "Not kept: tst_records.qml is not a PDF or a picture.", failed: true },
                { tag: "vault: a picture kept", section: "vaultSection", line: "vaultMessage",
                  act: () => {
                      const path = screenshotFolder + "/message-picture.png"
                      grabImage(root).save(path)
                      fixture.records.vault.addFiles(["file://" + path])
                  },
                  text: "Kept 1 receipt in the vault.", failed: false },
                { tag: "car and home: a reminder under way", section: "upkeepSection", line: "upkeepMessage",
                  act: () => fixture.records.upkeep.remind(fixture.records.upkeep.cards[0].id),
                  text: "Adding \u201cCar papers\u201d to your reminders\u2026", failed: false, mark: "hourglass" },
                { tag: "car and home: no task list to write to", section: "upkeepSection", line: "upkeepMessage",
                  act: () => fixture.records.upkeep.remind(fixture.records.upkeep.cards[0].id),
                  text: "Mivel has no task list it can write to. Choose a writable folder under \u201cCalendar folders\u201d in Settings \u203a General \u203a Calendars & Reminders.",
                  failed: true }
            ]
        }
        function test_messageLineLooksFailedOnlyForAFailure(data) {
            fixture.addUpkeep()
            const part = createTemporaryObject(partMaker, root)
            tryVerify(() => fixture.packIdle())
            const line = findChild(findChild(part, data.section), data.line)
            data.act()
            tryCompare(line, "text", data.text)
            verify(line.visible)
            const mark = findChild(line, "mark")
            const text = findChild(line, "text")
            compare(line.failed, data.failed)
            compare(mark.name, data.failed ? "exclamationmark.triangle.fill" : (data.mark || "info.circle.fill"))
            compare(Qt.colorEqual(mark.color, Theme.red), data.failed)
            compare(Qt.colorEqual(text.color, Theme.red), data.failed)
            compare(line.Accessible.name.startsWith("Error: "), data.failed)
        }

        // A job has only its "…" menu; a car paper only its bell.
        function test_upkeepCardControls_data() {
            return [{ tag: "job", card: "jobCard", shown: "jobMenuButton", hidden: "paperBell" },
                    { tag: "paper", card: "paperCard", shown: "paperBell", hidden: "jobMenuButton" }]
        }
        function test_upkeepCardControls(data) {
            fixture.addUpkeep()
            const part = createTemporaryObject(partMaker, root)
            const upkeep = findChild(part, "upkeepSection")
            tryVerify(() => all(upkeep, data.card).length === 1)
            const card = all(upkeep, data.card)[0]
            const shown = all(card, data.shown), hidden = all(card, data.hidden)
            compare(shown.length, 1)
            verify(shown[0].visible)
            verify(hidden.length === 0 || !hidden[0].visible, data.hidden + " is not on a " + data.tag + " card")
        }

        // With nothing kept: the buttons and "Never miss a renewal", no list; "Find my documents"
        // asks first, and pressing it again while it looks shows one busy line.
        function test_documentsEmptyStateAndFind() {
            const part = createTemporaryObject(partMaker, root)
            const documents = findChild(part, "documentsSection")
            const card = findChild(documents, "documentsDropCard")
            verify(card.visible)
            compare(findChild(card, "dropCardTitle").text, "Never miss a renewal")
            verify(!findChild(documents, "documentsTitle").visible)
            const find = findChild(documents, "findDocuments")
            const add = findChild(documents, "addDocument")
            verify(find.visible)
            compare(find.text, "Find my documents")
            compare(add.text, "Add document")
            verify(add.prominent)
            verify(!find.prominent)
            const f = within(find, documents), a = within(add, documents)
            verify(f.right <= a.left, "Find before Add")
            // "Add document" is the page's: the chooser whose files are read as dropped ones.
            const asked = []
            part.page = { pickDocuments: function(window) { asked.push(window) } }
            verify(add.enabled)
            mouseClick(add)
            compare(asked.length, 1)
            grabImage(root).save(screenshotFolder + "/records-documents-empty.png")

            fixture.findNext(2)
            mouseClick(find)
            const question = findChild(documents, "findQuestion")
            tryVerify(() => question.opened)
            compare(fixture.scans(), 0, "nothing is read before the user agrees")
            question.accept()
            tryVerify(() => !question.visible)
            const notice = findChild(documents, "documentsMessage")
            verify(notice.visible)
            compare(notice.text, "Looking through Downloads, Documents and the Desktop…")
            verify(!find.enabled, "a second press while it looks starts nothing")
            fixture.documents.findDocuments()
            compare(all(documents, "documentsMessage").filter(n => n.visible).length, 1)
            tryCompare(notice, "text", "Found 2 documents.")
            compare(fixture.scans(), 1)
            verify(!card.visible)
            verify(findChild(documents, "documentsTitle").visible)
            compare(fixture.documents.subtitle, "2 kept")
            grabImage(root).save(screenshotFolder + "/records-documents-found.png")
        }

        // "Help me renew" only inside the kind's window: a passport at 120 days, not at 121.
        function test_helpMeRenewOnlyWhileDue_data() {
            return [{ tag: "120 days", days: 120, shown: true }, { tag: "121 days", days: 121, shown: false },
                    { tag: "expired 5 days ago", days: -5, shown: true }, { tag: "expired 31 days ago", days: -31, shown: false }]
        }
        function test_helpMeRenewOnlyWhileDue(data) {
            fixture.keepDocument("passport", "Passport", data.days)
            const part = createTemporaryObject(partMaker, root)
            const documents = findChild(part, "documentsSection")
            tryVerify(() => all(documents, "helpRenew").length === 1)
            compare(all(documents, "helpRenew")[0].visible, data.shown)
        }

        // The tiles stand in as many columns of at least 280 px as the width holds, 12 px apart,
        // each as wide as its column and at the top of its row: at 1316 px four columns of 320
        // (three tiles in one row), at 600 two of 294, at 500 one.
        function test_tilesFillColumnsOfAtLeast280_data() {
            return [{ tag: "wide", width: 1316, cell: 320, rows: 1 }, { tag: "two", width: 600, cell: 294, rows: 2 },
                    { tag: "narrow", width: 500, cell: 500, rows: 3 }]
        }
        function test_tilesFillColumnsOfAtLeast280(data) {
            fixture.keepDocument("passport", "Passport", 100)
            fixture.keepDocument("insurance", "Home insurance", 50)
            fixture.keepDocument("contract", "Phone contract", 400)
            const part = createTemporaryObject(partMaker, root)
            part.width = data.width
            const documents = findChild(part, "documentsSection")
            tryVerify(() => all(documents, "documentGlow").length === 3)
            const tiles = all(documents, "documentGlow")
            tryVerify(() => tiles.every(t => Math.abs(t.width - data.cell) < 0.5), 3000, "each tile as wide as its column")
            const rows = () => new Set(tiles.map(t => Math.round(within(t, documents).top))).size
            const places = () => new Set(tiles.map(t => { const b = within(t, documents); return Math.round(b.left) + "," + Math.round(b.top) })).size
            tryVerify(() => places() === 3, 3000, "each tile in a place of its own")
            compare(rows(), data.rows, "rows")
            const boxes = tiles.map(t => within(t, documents)).sort((a, b) => a.top - b.top || a.left - b.left)
            for (const b of boxes)
                verify(b.left >= -0.5 && b.right <= data.width + 0.5, "inside the part")
            if (data.rows < 3) {
                compare(Math.round(boxes[1].left - boxes[0].right), 12)
                // A row's tiles start at one top.
                compare(Math.round(boxes[0].top), Math.round(boxes[1].top))
            }
        }

        // The tile's context menu stops keeping the document.
        function test_stopKeepingFromTheMenu() {
            fixture.keepDocument("insurance", "Home insurance", 200)
            const part = createTemporaryObject(partMaker, root)
            const documents = findChild(part, "documentsSection")
            tryVerify(() => all(documents, "documentCard").length === 1)
            const tile = all(documents, "documentCard")[0]
            mouseClick(tile, 20, 20, Qt.RightButton)
            const menu = findChild(tile, "documentMenu")
            tryVerify(() => menu.opened)
            const item = menu.itemAt(0)
            compare(item.text, "Stop Keeping It")
            item.triggered()
            tryVerify(() => all(documents, "documentCard").length === 0)
            verify(findChild(documents, "documentsDropCard").visible)
        }
    }
}
