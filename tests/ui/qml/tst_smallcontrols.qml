import QtQuick
import QtTest
import QtQuick.Controls
import Mivel.Ui

Item {
    id: scene
    width: 400
    height: 300

    Component { id: iconButton; IconButton { symbol: "gearshape"; help: "New chat  ⌘N" } }
    Component { id: keycap; Keycap {} }
    Component { id: appIcon; AppIcon { size: 26 } }
    Component { id: fileIcon; FileIcon { size: 26 } }
    Component { id: sizedText; SizedText { text: "Quit Firefox and 2 others" } }
    Component { id: wholeText; Text { text: "Quit Firefox and 2 others"; textFormat: Text.PlainText } }

    TestCase {
        name: "SmallControls"
        when: windowShown

        function sameColour(actual, expected, message) {
            const a = Qt.color(actual), e = Qt.color(expected)
            verify(Math.abs(a.r - e.r) < 0.01 && Math.abs(a.g - e.g) < 0.01 && Math.abs(a.b - e.b) < 0.01
                   && Math.abs(a.a - e.a) < 0.01, (message || "") + " " + a + " != " + e)
        }

        function symbolOf(button) {
            return button.contentItem
        }

        function test_iconButtonIsAlways26Square() {
            for (const size of [11, 14]) {
                const button = createTemporaryObject(iconButton, scene, { size: size })
                compare(button.width, 26)
                compare(button.height, 26)
                compare(symbolOf(button).size, size)
            }
        }

        function test_iconButtonColours() {
            const off = createTemporaryObject(iconButton, scene, { x: 10, y: 10 })
            sameColour(symbolOf(off).color, Theme.secondary)
            sameColour(off.background.color, Qt.rgba(0, 0, 0, 0))
            mouseMove(off, 13, 13)
            tryCompare(off, "hovering", true)
            sameColour(symbolOf(off).color, Theme.primary)
            sameColour(off.background.color, Theme.hoverFill)
            mouseMove(scene, 300, 250)
            tryCompare(off, "hovering", false)

            // On: violet whether hovered or not; hovering still adds the fill.
            const on = createTemporaryObject(iconButton, scene, { x: 60, y: 10, on: true })
            sameColour(symbolOf(on).color, Theme.violet)
            mouseMove(on, 13, 13)
            tryCompare(on, "hovering", true)
            sameColour(symbolOf(on).color, Theme.violet)
            sameColour(on.background.color, Theme.hoverFill)
        }

        function test_iconButtonActionTipAndName() {
            const button = createTemporaryObject(iconButton, scene, { x: 100, y: 10 })
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'clicked' }", scene)
            spy.target = button
            mouseClick(button, 1, 1) // a transparent corner counts
            compare(spy.count, 1)
            compare(button.Accessible.name, "New chat  ⌘N")
            compare(findChild(button, "iconButtonTip").text, "New chat  ⌘N")
        }

        function test_iconButtonTakesTheSpaceKey() {
            const button = createTemporaryObject(iconButton, scene, { x: 150, y: 10 })
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'clicked' }", scene)
            spy.target = button
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(spy.count, 1)
        }

        function test_keycapSizes() {
            const narrow = createTemporaryObject(keycap, scene, { text: "1" })
            compare(narrow.width, 20)
            compare(narrow.height, 18)
            const word = createTemporaryObject(keycap, scene, { text: "Space" })
            verify(word.width > 20)
            compare(word.height, 18)
        }

        function test_appIconFallsBackToASymbol() {
            const icon = createTemporaryObject(appIcon, scene, { desktopId: "org.example.NotInstalled" })
            compare(icon.width, 26)
            verify(!icon.children[0].found)
            verify(!icon.children[0].visible)
            verify(icon.children[1].visible)
        }

        function test_fileIconTakesItsSize() {
            const icon = createTemporaryObject(fileIcon, scene, { url: "file:///nonexistent/a.pdf", size: 40 })
            compare(icon.width, 40)
            compare(icon.children[0].width, 40)
            verify(icon.Accessible.ignored)
        }

        // A half size is drawn between the two whole sizes around it, and the item measures
        // what is drawn; a whole size is drawn as it is.
        function test_sizedTextDrawsBetweenWholeSizes_data() {
            return [ { tag: "12.5", size: 12.5, below: 12, above: 13 },
                     { tag: "10.5", size: 10.5, below: 10, above: 11 },
                     { tag: "13", size: 13, below: 13, above: 13 } ]
        }
        function test_sizedTextDrawsBetweenWholeSizes(data) {
            const sized = createTemporaryObject(sizedText, scene, { size: data.size })
            const low = createTemporaryObject(wholeText, scene, { "font.pixelSize": data.below })
            const high = createTemporaryObject(wholeText, scene, { "font.pixelSize": data.above })
            verify(sized.implicitWidth >= low.implicitWidth - 0.5, sized.implicitWidth + " < " + low.implicitWidth)
            verify(sized.implicitWidth <= high.implicitWidth + 0.5, sized.implicitWidth + " > " + high.implicitWidth)
            if (data.below !== data.above) {
                verify(sized.implicitWidth > low.implicitWidth && sized.implicitWidth < high.implicitWidth)
                verify(sized.implicitHeight < high.implicitHeight)
            }
            compare(sized.label.textFormat, Text.PlainText)
            compare(sized.Accessible.name, "Quit Firefox and 2 others")
        }

        // Paddings are room around what is drawn, in drawn pixels; a taller item places the
        // text as its vertical alignment asks, and the baseline follows the text.
        function test_sizedTextPaddingsAndPlace_data() {
            return [ { tag: "padded", props: { leftPadding: 4, rightPadding: 6, topPadding: 8, bottomPadding: 2 },
                       left: 4, extraWidth: 10, top: 8, extraHeight: 10 },
                     { tag: "centred in a taller item", props: { height: 60, verticalAlignment: Text.AlignVCenter },
                       left: 0, extraWidth: 0, centred: true },
                     { tag: "at the bottom, above its padding", props: { height: 60, bottomPadding: 5, verticalAlignment: Text.AlignBottom },
                       left: 0, extraWidth: 0, bottom: 55 } ]
        }
        function test_sizedTextPaddingsAndPlace(data) {
            const plain = createTemporaryObject(sizedText, scene, { size: 12.5 })
            const props = Object.assign({ size: 12.5 }, data.props)
            const sized = createTemporaryObject(sizedText, scene, props)
            verify(sized !== null)
            const drawnHeight = sized.label.height * sized.label.scale
            fuzzyCompare(sized.implicitWidth, plain.implicitWidth + data.extraWidth, 0.01)
            fuzzyCompare(sized.label.x, data.left, 0.01)
            if (data.top !== undefined) {
                fuzzyCompare(sized.implicitHeight, plain.implicitHeight + data.extraHeight, 0.01)
                fuzzyCompare(sized.label.y, data.top, 0.01)
            }
            if (data.centred)
                fuzzyCompare(sized.label.y + drawnHeight / 2, 30, 0.01)
            if (data.bottom !== undefined)
                fuzzyCompare(sized.label.y + drawnHeight, data.bottom, 0.01)
            fuzzyCompare(sized.baselineOffset, sized.label.y + plain.baselineOffset, 0.01)
            // The text wraps in the width the paddings leave.
            if (data.extraWidth > 0) {
                sized.width = plain.implicitWidth + data.extraWidth
                fuzzyCompare(sized.label.width * sized.label.scale, plain.implicitWidth, 0.01)
            }
        }
    }
}
