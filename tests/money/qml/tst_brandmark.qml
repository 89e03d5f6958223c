import QtQuick
import QtTest
import Mivel.Money

Item {
    width: 480
    height: 120

    Row {
        spacing: 8
        x: 8
        y: 8
        BrandMark { id: netflix; name: "NETFLIX.COM"; size: 48 }
        BrandMark { id: dazn; name: "DAZN"; size: 48 }
        BrandMark { id: prime; name: "Amazon Prime Video"; size: 48 }
        BrandMark { id: acme; name: "Acme"; size: 48 }
        BrandMark { id: acmeUpper; name: "ACME"; size: 48 }
        BrandMark { id: nobody; name: ""; size: 48 }
        BrandMark { id: sharp; name: "ßeta GmbH"; size: 48 }
        BrandMark { id: byId; name: "Mein Handy"; brandId: "vodafone"; size: 48 }
    }

    TestCase {
        name: "BrandMark"
        when: windowShown

        function monogram(tile) { return findChild(tile, "monogram") }

        function test_tiles_data() {
            return [
                { tag: "dark brand", tile: netflix, text: "N", colour: "#e50914", light: false },
                { tag: "light brand", tile: dazn, text: "D", colour: "#f8f8f5", light: true },
                { tag: "brand without mark", tile: prime, text: "P", colour: "#1a98ff", light: false },
                { tag: "unknown name", tile: acme, text: "A", colour: BrandMarks.tile("acme").colour, light: false },
                { tag: "empty name", tile: nobody, text: "•", colour: "#6366f1", light: false },
                { tag: "stored brand id", tile: byId, text: "V", colour: BrandMarks.tile("", "vodafone").colour, light: false },
            ]
        }

        function test_tiles(data) {
            const text = monogram(data.tile)
            verify(text.visible)
            compare(text.text, data.text)
            compare(Qt.colorEqual(data.tile.tile.colour, data.colour), true, "tile colour " + data.tile.tile.colour)
            compare(data.tile.tile.light, data.light)
            if (data.light) {
                compare(text.color.r, 0)
                fuzzyCompare(text.color.a, 0.82, 0.01)
            } else {
                compare(Qt.colorEqual(text.color, "white"), true)
            }
            compare(findChild(data.tile, "mark").visible, false, "no artwork ships: the monogram stands in")
            compare(text.font.pixelSize, Math.floor(0.44 * 48))
        }

        function test_sameNameSameTile() {
            compare(Qt.colorEqual(acme.tile.colour, acmeUpper.tile.colour), true)
            compare(monogram(acme).text, monogram(acmeUpper).text)
        }

        function test_wideMonogramIsSmaller() {
            compare(monogram(sharp).text, "SS")
            compare(monogram(sharp).font.pixelSize, Math.floor(0.36 * 48))
        }

        function test_paintsTheColour() {
            if (typeof screenshotFolder !== "undefined" && screenshotFolder !== "")
                grabImage(parent).save(screenshotFolder + "/brandmarks.png")
            // Low on the tile, below the letter: the gradient's bottom is the brand colour.
            const px = grabImage(netflix).pixel(24, 44)
            verify(px.r > 0.75 && px.g < 0.2 && px.b < 0.2, "red tile: " + px)
            const light = grabImage(dazn).pixel(24, 44)
            verify(light.r > 0.85 && light.g > 0.85 && light.b > 0.85, "light tile: " + light)
            const corner = grabImage(netflix).pixel(1, 1)
            verify(corner.r > 0.9 && corner.g > 0.9, "rounded corner shows the window: " + corner)
        }
    }
}
