import QtQuick
import QtTest
import Mivel.Ui
import Mivel.LifeCards

// The coming-up card over a real bills store: the empty card, the rows' looks (the first bright
// and semibold, a bill due soon in the warning colour with "Mark paid"), a click that marks the
// right bill and takes its row away, names from mail shown verbatim, and the same card on a light
// and a dark desktop.
Item {
    id: root
    width: 520
    height: 420

    Rectangle {
        anchors.fill: parent
        color: Graphite.canvas
    }

    Loader {
        id: loader
        x: 20
        y: 20
        active: false
        sourceComponent: ComingUpList {
            width: 460
            model: test.list
        }
    }

    // The same text as typed, in the first row's title font, to measure against.
    Text {
        id: typed
        visible: false
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }

    TestCase {
        id: test
        name: "ComingUp"
        when: windowShown

        property var list: null

        function start() {
            loader.active = false
            list = payments.reset()
        }
        function show() {
            loader.active = true
            waitForRendering(loader.item)
            return loader.item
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
        function rows(card) {
            return all(card, "comingUpRow").sort((a, b) => a.y - b.y)
        }

        function cleanup() {
            loader.active = false
            payments.setDark(true)
        }

        function test_nothingDueShowsTheHeaderAloneAndTheEmptyLine() {
            start()
            const card = show()
            compare(find(card, "comingUpNote").text, "next 30 days")
            const empty = find(card, "comingUpEmpty")
            verify(empty.visible)
            const hairline = find(empty, "comingUpHairline")
            compare(hairline.height, 1)
            compare(hairline.width, empty.width)
            compare(String(hairline.color), String(Graphite.hairline))
            compare(rows(card).length, 0)
        }

        function test_theSoonestRowStandsOutAndABillDueSoonWarns() {
            start()
            payments.addBill("Enel", "INV-7", 48, 64.2)        // the day after tomorrow, this time
            payments.addBill("Acea", "", 96, 30)               // in four days
            payments.addSubscription("Netflix", 12.99, 9.99, 1)
            payments.addSubscription("Spotify", 10.99, 0, 20)  // the fourth: not shown
            const card = show()
            compare(find(card, "comingUpNote").text, "next 30 days · €118")
            const r = rows(card)
            compare(r.length, 3)
            compare(r.map(x => find(x, "rowName").text), ["Netflix", "Enel", "Acea"])
            compare(r.map(x => find(x, "rowDate").text), ["Dec 21", "Dec 22", "Dec 24"])
            compare(r.map(x => find(x, "rowDetail").text), ["+€3.00 lately", "due Tue · INV-7", "due Thu"])
            compare(r.map(x => find(x, "rowAmount").text), ["€12.99", "€64.20", "€30.00"])

            compare(String(find(r[0], "rowDate").color), String(Graphite.text))
            compare(find(r[0], "rowName").font.weight, Font.DemiBold)
            for (const later of [r[1], r[2]]) {
                compare(String(find(later, "rowDate").color), String(Graphite.textTertiary))
                compare(find(later, "rowName").font.weight, Font.Medium)
            }
            compare(String(find(r[0], "rowDetail").color), String(Graphite.warn))
            compare(String(find(r[1], "rowDetail").color), String(Graphite.warn))
            compare(String(find(r[2], "rowDetail").color), String(Graphite.textTertiary))
            compare(r.map(x => find(x, "markPaid").visible), [false, true, false])
            for (const x of r)
                compare(find(x, "rowHairline").height, 1)
        }

        function test_markPaidMarksThatBillAndItsRowGoes() {
            start()
            const first = payments.addBill("Enel", "INV-1", 20, 40)
            const second = payments.addBill("Enel", "INV-2", 30, 55)
            const card = show()
            compare(find(card, "comingUpNote").text, "next 30 days · €95.00")
            const r = rows(card)
            compare(r.map(x => find(x, "rowDetail").text), ["due tomorrow · INV-1", "due tomorrow · INV-2"])
            mouseClick(find(r[1], "markPaid"))
            tryVerify(() => payments.paid(second), 10000)
            verify(!payments.paid(first))
            tryCompare(find(card, "comingUpNote"), "text", "next 30 days · €40.00", 10000)
            const left = rows(card)
            compare(left.map(x => find(x, "rowDetail").text), ["due tomorrow · INV-1"])
            verify(!find(card, "comingUpError").visible)
        }

        function test_namesFromMailAreShownVerbatim() {
            start()
            const name = "<b>Acme</b> <img src=\"file:///etc/passwd\">"
            payments.addBill(name, "", 200, 12)
            const card = show()
            const title = find(rows(card)[0], "rowName")
            compare(title.text, name)
            typed.text = name
            // Drawn as typed: every character takes its room; markup would draw "Acme" alone.
            verify(Math.abs(title.implicitWidth - typed.implicitWidth) < 1,
                   title.implicitWidth + " against " + typed.implicitWidth)
        }

        function test_theCardLooksTheSameOnALightAndADarkDesktop() {
            start()
            payments.addBill("Enel", "INV-7", 30, 64.2)
            payments.addSubscription("Netflix", 12.99, 9.99, 5)
            const card = show()
            mouseMove(root, 2, 2) // no row hovered
            const images = []
            for (const dark of [false, true]) {
                payments.setDark(dark)
                waitForRendering(card)
                const image = grabImage(root)
                image.save(screenshotFolder + "/comingup-" + (dark ? "dark" : "light") + ".png")
                images.push(image)
            }
            verify(images[0].equals(images[1]), "the card changed with the desktop's appearance")
            // Dark glass: the card's face between the rows is dark on either desktop.
            const face = images[0].pixel(loader.x + card.width / 2, loader.y + card.height - 6)
            verify(face.r < 0.3 && face.g < 0.3 && face.b < 0.3, "the card's face is " + face)
        }
    }
}
