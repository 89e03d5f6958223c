import QtQuick
import QtTest
import Mivel.Agent

TestCase {
    id: testCase
    name: "FileCard"
    width: 420
    height: 600
    visible: true
    when: windowShown

    // A chat that records trash requests instead of moving files.
    QtObject {
        id: fakeChat
        property var requests: []
        function trashFromCard(card, paths) {
            requests.push(paths)
            fixtures.trash(card, paths)
        }
    }

    Component {
        id: cardComponent
        FileCard { width: 400; chat: fakeChat }
    }

    function files(count) {
        var list = []
        for (var i = 0; i < count; ++i)
            list.push({ path: "/data/f" + i + ".zip", bytes: 1000000 })
        return list
    }

    function makeCard(count, total) {
        fakeChat.requests = []
        var state = fixtures.fileCard("Big files", "In Downloads", total === undefined ? count : total, files(count))
        var card = createTemporaryObject(cardComponent, testCase, { card: state })
        verify(card)
        waitForRendering(card)
        return card
    }

    function rowCount(card) {
        return findChild(card, "rows").count
    }

    function test_collapsedToSixWithExpandButton() {
        var card = makeCard(7)
        compare(rowCount(card), 6)
        var expand = findChild(card, "expand")
        verify(expand.visible)
        compare(expand.text, "Show 1 more")
        mouseClick(expand)
        tryCompare(findChild(card, "rows"), "count", 7)
        compare(expand.text, "Show fewer")
    }

    function test_sixFilesNeedNoButton() {
        var card = makeCard(6)
        compare(rowCount(card), 6)
        verify(!findChild(card, "expand").visible)
    }

    function test_removeAllOnlyForTwoOrMore() {
        var one = makeCard(1)
        verify(!findChild(one, "removeAll").visible)
        var two = makeCard(2)
        var button = findChild(two, "removeAll")
        verify(button.visible)
        compare(button.tooltip, "Move all 2 to the Trash (you can undo)")
    }

    function test_removeAllTakesTheHiddenRowsToo() {
        var card = makeCard(10)
        compare(rowCount(card), 6)
        mouseClick(findChild(card, "removeAll"))
        compare(fakeChat.requests.length, 1)
        compare(fakeChat.requests[0].length, 10)
        // Everything went: the card draws nothing, the done card tells the rest.
        tryCompare(card, "visible", false)
    }

    function test_detailLineShowsPartOfWhatMatched() {
        var card = makeCard(5, 230)
        var detail = findChild(card, "detailLine")
        compare(detail.text, "In Downloads · showing 5 of 230")
        // At its half size: laid out a pixel up and scaled down.
        compare(detail.label.font.pixelSize * detail.label.scale, 11.5)
        fixtures.trash(card.card, ["/data/f0.zip", "/data/f1.zip"])
        tryCompare(findChild(card, "detailLine"), "text", "3 MB left · 3 of 230")
        tryCompare(findChild(card, "rows"), "count", 3)
    }

    function test_nothingMatched() {
        var card = makeCard(0)
        verify(findChild(card, "nothingRow").visible)
        verify(!findChild(card, "header").visible)
        // "Nothing matched." at its half size: laid out a pixel up and drawn scaled down.
        var nothing = findChild(card, "nothingMatched")
        compare(nothing.text, "Nothing matched.")
        compare(nothing.label.font.pixelSize * nothing.label.scale, 11.5)
    }

    // The detail line, the expand button and Remove All are drawn 11.5 pixels high, not
    // at the whole 12.
    function test_smallLinesAtTheirSize() {
        const drawn = (text) => text.label.font.pixelSize * text.label.scale
        var card = makeCard(7)
        fuzzyCompare(drawn(findChild(card, "detailLine")), 11.5, 0.01, "the detail line")
        fuzzyCompare(drawn(findChild(card, "expand").contentItem), 11.5, 0.01, "the expand button")
        const removeAll = findChild(card, "removeAll")
        fuzzyCompare(drawn(findChild(removeAll, "tintLabel")), 11.5, 0.01, "Remove All")
        compare(findChild(removeAll, "tintSymbol").name, "trash")
        verify(findChild(removeAll, "tintSymbol").visible)
    }

    function test_rowTrashButtonSendsOnlyThatFile() {
        var card = makeCard(3)
        var list = findChild(card, "rows")
        var row = list.itemAtIndex(1)
        verify(row)
        compare(findChild(row, "fileName").text, "f1.zip")
        compare(findChild(row, "fileSize").text, "1 MB")
        verify(!findChild(row, "revealButton").visible)
        mouseMove(row, row.width / 2, row.height / 2)
        tryCompare(findChild(row, "revealButton"), "visible", true)
        mouseClick(findChild(row, "trashButton"))
        compare(fakeChat.requests.length, 1)
        compare(fakeChat.requests[0], ["/data/f1.zip"])
    }
}
