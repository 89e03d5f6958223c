import QtQuick
import QtTest
import QtQuick.Controls
import Mivel.Ui

Item {
    id: scene
    width: 600
    height: 400

    Component {
        id: tipped
        Rectangle {
            property alias tip: tip
            x: 200; y: 200; width: 80; height: 30
            PlainToolTip { id: tip; delay: 0 }
        }
    }
    Component { id: iconButton; IconButton { x: 300; y: 300; symbol: "gearshape" } }

    TextMetrics { id: measured; font.pixelSize: 12 }

    TestCase {
        name: "PlainToolTip"
        when: windowShown

        function luminance(c) {
            function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }
        function contrast(fg, bg) {
            // the text's colour laid over the card's
            const f = Qt.color(fg), b = Qt.color(bg)
            const over = Qt.rgba(f.r * f.a + b.r * (1 - f.a), f.g * f.a + b.g * (1 - f.a), f.b * f.a + b.b * (1 - f.a), 1)
            const l1 = luminance(over), l2 = luminance(b)
            return (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05)
        }

        function init() { testHooks.setDark(true) }
        function cleanup() { testHooks.setDark(true) }

        // Text from mail and files that looks like markup is shown as typed: the drawn width is
        // that of every character, tags included, and no image is asked for.
        function test_markupIsShownAsTyped_data() {
            return [
                { tag: "bold", text: "<b>ACME</b> Ltd" },
                { tag: "image", text: "<img src=\"http://a.invalid/p.png\">" },
                { tag: "link", text: "<a href=\"https://example.invalid\">Pay now</a>" },
                { tag: "entity", text: "Fish &amp; Chips" },
            ]
        }
        function test_markupIsShownAsTyped(data) {
            const host = createTemporaryObject(tipped, scene)
            host.tip.text = data.text
            host.tip.visible = true
            tryCompare(host.tip, "opened", true)
            const label = host.tip.contentItem
            compare(label.textFormat, Text.PlainText)
            measured.text = data.text
            compare(label.lineCount, 1)
            fuzzyCompare(label.contentWidth, measured.advanceWidth, 1.5)
            compare(label.Accessible.name, data.text)
        }

        // Readable in both looks: the text stands out from its card well past the usual 4.5:1.
        function test_readableLightAndDark_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_readableLightAndDark(data) {
            testHooks.setDark(data.dark)
            const host = createTemporaryObject(tipped, scene)
            host.tip.text = "Invoice from Stadtwerke"
            host.tip.visible = true
            tryCompare(host.tip, "opened", true)
            const ratio = contrast(host.tip.contentItem.color, host.tip.background.color)
            verify(ratio >= 7, data.tag + " contrast " + ratio.toFixed(2))
            // the card follows the look, not the style's fixed colours
            verify((luminance(Qt.color(host.tip.background.color)) > 0.5) === !data.dark,
                   "card luminance " + luminance(Qt.color(host.tip.background.color)))
        }

        // A long text wraps inside its width instead of running off the window.
        function test_longTextWraps() {
            const host = createTemporaryObject(tipped, scene)
            host.tip.text = "Read from the receipt attached to the mail of 3 March: total, merchant and the order number, all on this computer"
            host.tip.visible = true
            tryCompare(host.tip, "opened", true)
            verify(host.tip.width <= host.tip.maximumWidth + host.tip.leftPadding + host.tip.rightPadding)
            verify(host.tip.contentItem.lineCount > 1)
            verify(host.tip.height >= host.tip.contentItem.lineCount * 12)
        }

        // The kit's icon button shows its help through the same tooltip.
        function test_iconButtonHelpIsPlain() {
            const button = createTemporaryObject(iconButton, scene, { help: "<i>Rename</i> “a&b.pdf”" })
            mouseMove(button, 13, 13)
            const tip = findChild(button, "iconButtonTip")
            verify(tip !== null, "the icon button has its own plain tooltip")
            tryCompare(tip, "opened", true, 3000)
            compare(tip.contentItem.textFormat, Text.PlainText)
            compare(tip.text, "<i>Rename</i> “a&b.pdf”")
        }
    }
}
