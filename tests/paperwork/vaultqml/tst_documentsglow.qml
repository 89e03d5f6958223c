import QtQuick
import QtTest
import Mivel.Paperwork

// The documents section's tiles when a document lands: only the new document's tile glows, also
// when the list is made again around it (the page switching to its documents), and none once
// the user has changed the list since. documents-glow.png is left in the test's folder.
Item {
    id: root
    width: 900
    height: 1000

    Rectangle { anchors.fill: parent; color: "black" }

    Component {
        id: sectionMaker
        DocumentsSection { width: root.width - 40; x: 20; y: 20; section: fixture.documents }
    }

    TestCase {
        name: "DocumentsGlow"
        when: windowShown

        function init() { fixture.clearDocuments() }

        function tiles(view) {
            const found = []
            function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "documentGlow")
                        found.push(c)
                    else
                        walk(c)
                }
            }
            walk(view)
            return found
        }
        function tileOf(view, id) { return tiles(view).find(t => t.modelData.id === id) }

        function test_onlyTheLandedTileGlows() {
            const older = fixture.landDocument("Car insurance", 200)
            const view = createTemporaryObject(sectionMaker, root)
            // Shown for the first time with its document just landed: it glows.
            tryVerify(() => tiles(view).length === 1)
            verify(tileOf(view, older).glowing)
            const newer = fixture.landDocument("Home insurance", 100)
            tryVerify(() => tiles(view).length === 2)
            verify(tileOf(view, newer).glowing, "the tile of the document that landed")
            verify(!tileOf(view, older).glowing, "a tile of a document kept before")
            tryVerify(() => findChild(tileOf(view, newer), "glowHalo").opacity > 0.5, 3000)
            waitForRendering(root)
            grabImage(root).save(screenshotFolder + "/documents-glow.png")
            // The list made again (the page showing its documents): the new one glows again.
            fixture.documents.reload()
            tryVerify(() => tiles(view).length === 2)
            verify(tileOf(view, newer).glowing)
            verify(!tileOf(view, older).glowing)
            // The user stops keeping one: the list they changed shows no landing.
            fixture.documents.stopKeeping(older)
            tryVerify(() => tiles(view).length === 1)
            verify(!tileOf(view, newer).glowing)
        }
    }
}
