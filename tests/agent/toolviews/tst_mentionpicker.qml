import QtQuick
import QtTest
import Mivel.Agent

TestCase {
    id: testCase
    name: "MentionPicker"
    width: 420
    height: 300
    visible: true
    when: windowShown

    property QtObject chat: fixtures.chat()

    Component {
        id: pickerComponent
        MentionPicker { width: 400; mentions: fixtures.mentions() }
    }

    function init() {
        fixtures.resetChat()
    }

    function rows(picker) {
        var list = []
        for (var i = 0; i < picker.mentions.count; ++i)
            list.push(findChild(picker, "mentionRow" + i))
        return list
    }

    function test_hiddenWithoutAQuery() {
        var picker = createTemporaryObject(pickerComponent, testCase)
        chat.draft = "just words"
        verify(!picker.visible)
        compare(picker.height, 0)
        chat.draft = "@calc "
        verify(!picker.visible)
    }

    function test_anAtSignOffersRecentDocuments() {
        var picker = createTemporaryObject(pickerComponent, testCase)
        chat.draft = "@"
        tryVerify(function() { return fixtures.mentionsReady() && picker.mentions.count === 1 })
        verify(picker.visible)
        var row = findChild(picker, "mentionRow0")
        compare(findChild(row, "title").text, "vim-review.txt")
        verify(findChild(row, "subtitle").text.indexOf("Work \u203a Reports \u00b7 ") === 0)
        verify(findChild(row, "fileIcon").visible)
        verify(!findChild(row, "appIcon").visible)
        verify(findChild(row, "tabKeycap").visible)
    }

    function test_lettersFindAppsFirstAndTheFirstRowCarriesTheKeycap() {
        var picker = createTemporaryObject(pickerComponent, testCase)
        chat.draft = "open @VI"
        tryVerify(function() { return fixtures.mentionsReady() && picker.mentions.count === 3 })
        var list = rows(picker)
        compare(findChild(list[0], "title").text, "Vim")
        compare(findChild(list[1], "title").text, "Visual Studio Code")
        compare(findChild(list[2], "title").text, "vim-review.txt")
        compare(findChild(list[1], "subtitle").text, "App")
        verify(findChild(list[0], "appIcon").visible)
        verify(findChild(list[0], "tabKeycap").visible)
        verify(!findChild(list[1], "tabKeycap").visible)
        verify(!findChild(list[2], "tabKeycap").visible)
        // A later word of a name counts; the middle of a word doesn't.
        chat.draft = "open @stud"
        compare(picker.mentions.count, 1)
        chat.draft = "open @sual"
        verify(!picker.visible)
        // Opened again, it shows the rows it had: none is made anew.
        chat.draft = "open @VI"
        compare(picker.mentions.count, 3)
        compare(rows(picker), list)
        compare(findChild(list[2], "title").text, "vim-review.txt")
    }

    function test_clickingARowPicksIt() {
        var picker = createTemporaryObject(pickerComponent, testCase)
        chat.draft = "compare @vi"
        tryVerify(function() { return fixtures.mentionsReady() && picker.mentions.count === 3 })
        waitForRendering(picker)
        mouseClick(findChild(picker, "mentionRow2"))
        compare(chat.draft, "compare @vim-review.txt ")
        compare(chat.attachments, [fixtures.document()])
        verify(!picker.visible)

        chat.draft = chat.draft + "in @visual"
        tryCompare(picker.mentions, "count", 1)
        waitForRendering(picker)
        mouseClick(findChild(picker, "mentionRow0"))
        compare(chat.draft, "compare @vim-review.txt in @Visual Studio Code ")
        compare(chat.attachments.length, 1)
    }

    function test_tabPicksTheFirstRowOnlyWhenThereIsOne() {
        var picker = createTemporaryObject(pickerComponent, testCase)
        chat.draft = "no query"
        verify(!picker.mentions.pickFirst())
        compare(chat.draft, "no query")
        chat.draft = "open @cal"
        tryCompare(picker.mentions, "count", 1)
        verify(picker.mentions.pickFirst())
        compare(chat.draft, "open @Calculator ")
        compare(chat.attachments.length, 0)
    }
}
