import QtQuick
import QtTest
import QtQuick.Controls
import Mivel.Ui

// The request field both composers use, and the undo bar.
Item {
    id: scene
    width: 420
    height: 300

    // A stand-in for the owner of the draft: what the field reports and what was sent.
    QtObject {
        id: owner
        property string draft
        property var sent: []
        property int completions: 0
        property bool completes: false
    }

    Component {
        id: fieldComponent
        Column {
            width: 400
            property alias field: composer
            property alias after: after
            ComposerField {
                id: composer
                width: 400
                draft: owner.draft
                onEdited: (text) => owner.draft = text
                onSubmitted: { owner.sent = owner.sent.concat([owner.draft]); owner.draft = "" }
                completeOnTab: () => { owner.completions++; return owner.completes }
                maxLines: 3
            }
            TextField { id: after; objectName: "after"; width: 100 }
        }
    }

    // What the undo bar reads: shown, title, error, busy and undo().
    Component {
        id: offerComponent
        QtObject {
            property bool shown: true
            property string title: "Moved 3 items to the Trash"
            property string error: ""
            property bool busy: false
            property int undos: 0
            function undo() { undos++; shown = false }
        }
    }
    Component { id: barComponent; UndoBar { width: 400 } }

    TestCase {
        name: "ComposerField"
        when: windowShown

        function init() {
            owner.draft = ""
            owner.sent = []
            owner.completions = 0
            owner.completes = false
        }

        function makeField() {
            const column = createTemporaryObject(fieldComponent, scene)
            column.field.takeFocus()
            tryVerify(() => column.field.field.activeFocus)
            return column
        }

        function test_keys_data() {
            return [
                { tag: "Return sends", keys: [["a"], [Qt.Key_Return]], sent: ["a"], draft: "" },
                { tag: "Enter sends", keys: [["a"], [Qt.Key_Enter, Qt.KeypadModifier]], sent: ["a"], draft: "" },
                { tag: "Shift+Return adds a line", keys: [["a"], [Qt.Key_Return, Qt.ShiftModifier], ["b"]], sent: [], draft: "a\nb" },
                { tag: "Shift+Enter adds a line", keys: [["a"], [Qt.Key_Enter, Qt.ShiftModifier | Qt.KeypadModifier], ["b"]], sent: [], draft: "a\nb" },
            ]
        }

        function test_keys(data) {
            makeField()
            for (const k of data.keys)
                keyClick(k[0], k.length > 1 ? k[1] : Qt.NoModifier)
            compare(owner.sent, data.sent)
            compare(owner.draft, data.draft)
        }

        function test_aDraftSetElsewhereIsShownWithTheCursorAtItsEnd() {
            const column = makeField()
            owner.draft = "Open "
            compare(column.field.text, "Open ")
            keyClick("x")
            compare(owner.draft, "Open x")
        }

        function test_tabCompletesOrMovesOn() {
            const column = makeField()
            owner.completes = true
            keyClick(Qt.Key_Tab)
            compare(owner.completions, 1)
            verify(column.field.field.activeFocus)
            owner.completes = false
            keyClick(Qt.Key_Tab)
            compare(owner.completions, 2)
            tryVerify(() => column.after.activeFocus)
            compare(owner.draft, "") // no tab character was typed
        }

        function test_growsToItsLinesThenScrolls() {
            const column = makeField()
            const one = column.field.height
            owner.draft = "1\n2"
            tryVerify(() => column.field.height > one * 1.5)
            owner.draft = "1\n2\n3\n4\n5\n6\n7"
            const most = column.field.height
            owner.draft = "1\n2\n3\n4\n5\n6\n7\n8\n9"
            compare(column.field.height, most)
            verify(column.field.contentHeight > most)
            verify(column.field.height < one * 4)
        }
    }

    TestCase {
        name: "UndoBar"
        when: windowShown

        function test_showsTheChangeAndUndoes() {
            const offer = createTemporaryObject(offerComponent, scene)
            const bar = createTemporaryObject(barComponent, scene, { model: offer })
            verify(bar.shown)
            compare(findChild(bar, "undoBarTitle").text, "Moved 3 items to the Trash")
            compare(findChild(bar, "undoBarCheck").name, "checkmark.circle.fill")
            const button = findChild(bar, "undoBarButton")
            compare(button.text, "Undo")
            waitForRendering(bar)
            mouseClick(button)
            compare(offer.undos, 1)
            verify(!bar.shown)
            // It leaves with its title still in place, then is gone.
            compare(findChild(bar, "undoBarTitle").text, "Moved 3 items to the Trash")
            tryVerify(() => !bar.visible && bar.implicitHeight === 0, 3000)
        }

        function test_theTitleIsDrawnAtTwelveAndAHalf() {
            const offer = createTemporaryObject(offerComponent, scene)
            const bar = createTemporaryObject(barComponent, scene, { model: offer })
            const title = findChild(bar, "undoBarTitle")
            // What is drawn: the font laid out times the scale it is drawn at.
            const drawn = title.label ? title.label : title
            fuzzyCompare(drawn.font.pixelSize * drawn.scale, 12.5, 1e-6)
        }

        function test_aFailedUndoSaysWhyAndTheButtonWaitsWhileBusy() {
            const offer = createTemporaryObject(offerComponent, scene)
            const bar = createTemporaryObject(barComponent, scene, { model: offer })
            offer.busy = true
            verify(!findChild(bar, "undoBarButton").enabled)
            offer.busy = false
            offer.error = "The file is no longer in the Trash."
            verify(findChild(bar, "undoBarError").visible)
            compare(findChild(bar, "undoBarError").text, "The file is no longer in the Trash.")
        }

        function test_nothingOfferedDrawsNothing() {
            const offer = createTemporaryObject(offerComponent, scene, { shown: false })
            const bar = createTemporaryObject(barComponent, scene, { model: offer })
            verify(!bar.visible)
            compare(bar.implicitHeight, 0)
            const empty = createTemporaryObject(barComponent, scene)
            verify(!empty.shown)
        }

        function test_coloursFollowTheAppearance() {
            const offer = createTemporaryObject(offerComponent, scene)
            const bar = createTemporaryObject(barComponent, scene, { model: offer })
            testHooks.setDark(false)
            tryCompare(bar, "light", true)
            compare(findChild(bar, "undoBarTitle").color, Theme.primary)
            compare(findChild(bar, "undoBarCheck").color, Theme.green)
            testHooks.setDark(true)
            tryCompare(bar, "light", false)
            compare(findChild(bar, "undoBarTitle").color, Graphite.text)
            compare(findChild(bar, "undoBarCheck").color, Graphite.good)
        }
    }
}
