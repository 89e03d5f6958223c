import QtQuick
import QtTest
import Mivel.Agent

// The cards follow the desktop's light or dark setting (the settings portal's double), not Qt's
// palette, which stays light on a dark desktop.
TestCase {
    id: testCase
    name: "CardsFollowTheAppearance"
    width: 420
    height: 400
    visible: true
    when: windowShown

    QtObject {
        id: fakeChat
        function putBack(done) {}
        function trashFromCard(card, paths) {}
    }

    Component { id: confirmComponent; ConfirmCard { width: 400 } }
    Component { id: doneComponent; DoneCard { width: 400; chat: fakeChat } }
    Component { id: storageComponent; StorageCard { width: 400 } }
    Component { id: fileComponent; FileCard { width: 400; chat: fakeChat } }

    function cleanup() { fixtures.setDark(false) }

    // The card's main line and its secondary line, for each kind of card.
    function makeCard(kind) {
        switch (kind) {
        case "confirm":
            return createTemporaryObject(confirmComponent, testCase, {
                confirmState: fixtures.confirm("Move these to the Trash?", "From Downloads", [], "Move", false) })
        case "done":
            return createTemporaryObject(doneComponent, testCase, { doneState: fixtures.done("Volume set", "40 %", true) })
        case "storage":
            return createTemporaryObject(storageComponent, testCase, {
                storage: { volume: "Data", total: 500e9, available: 40e9 } })
        case "files":
            return createTemporaryObject(fileComponent, testCase, {
                card: fixtures.fileCard("Big files", "In Downloads", 1, [{ path: "/data/a.zip", bytes: 1000 }]) })
        }
    }

    function cards() {
        return [
            { tag: "confirm", main: "title", secondary: "detail", button: "cancelButton" },
            { tag: "done", main: "firstLine", secondary: "secondLine" },
            { tag: "storage", main: "volume", secondary: "freeText" },
            { tag: "files", main: "title", secondary: "detailLine" },
        ]
    }

    function test_textIsLightOnDarkAndDarkOnLight_data() { return cards() }
    function test_textIsLightOnDarkAndDarkOnLight(data) {
        fixtures.setDark(true)
        const card = makeCard(data.tag)
        verify(card)
        const main = findChild(card, data.main)
        const secondary = findChild(card, data.secondary)
        verify(main.color.hslLightness > 0.9, "main text on dark: " + main.color)
        verify(secondary.color.hslLightness > 0.9, "secondary text on dark: " + secondary.color)
        verify(secondary.color.a < 1)
        if (data.button)
            verify(findChild(card, data.button).contentItem.color.hslLightness > 0.9, "button text on dark")

        // The open card follows a change of the setting at once.
        fixtures.setDark(false)
        verify(main.color.hslLightness < 0.2, "main text on light: " + main.color)
        verify(secondary.color.hslLightness < 0.2, "secondary text on light: " + secondary.color)
    }
}
