import QtQuick
import QtTest
import Mivel.LifeCards

// The list row and card header the money cards and the life page's lists share.
Item {
    id: root
    width: 420
    height: 300

    Column {
        width: 360
        LifeRow { id: plain; width: parent.width; letter: "édouard"; title: "Édouard"; amount: "−€12.50" }
        LifeRow { id: detailed; width: parent.width; letter: "Shop"; title: "A title long enough to be cut off at the card's edge well before the amount"; detail: "Groceries · Yesterday, bought at the market by the station on the way home"; amount: "+€4"; positive: true; share: 0.25; tint: LifeLook.violet }
        LifeCardHeader { id: header; width: parent.width; title: "Latest" }
        LifeCardHeader { id: longHeader; width: 200; title: "The latest payments of every card and account"; note: "Last 30" }
    }

    TestCase {
        name: "LifeRow"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_theAvatarShowsTheFirstLetterUpperCased() {
            compare(find(plain, "avatarLetter").text, "É")
            compare(find(detailed, "avatarLetter").text, "S")
            plain.letter = ""
            compare(find(plain, "avatarLetter").text, "")
            plain.letter = "édouard"
        }

        function test_shareBars_data() {
            return [{ tag: "quarter", share: 0.25, fill: 0.25 }, { tag: "negative", share: -0.1, fill: 0 },
                    { tag: "not a number", share: NaN, fill: 0 }, { tag: "above one", share: 1.7, fill: 1 }]
        }
        function test_shareBars(data) {
            detailed.share = data.share
            verify(find(detailed, "shareBar").visible)
            compare(find(detailed, "shareFill").width, find(detailed, "shareBar").width * data.fill)
        }

        function test_aRowWithoutShareOrDetailIsOneLineOnItsBaseline() {
            verify(!find(plain, "shareBar").visible)
            verify(!find(plain, "detail").visible)
            const title = find(plain, "title"), amount = find(plain, "amount")
            compare(amount.y + amount.baselineOffset, title.y + title.baselineOffset)
            compare(amount.color, LifeLook.ink)
            compare(find(detailed, "amount").color, LifeLook.green)
        }

        function test_longTitlesStayOnOneLineAwayFromTheAmount() {
            const title = find(detailed, "title"), amount = find(detailed, "amount")
            verify(title.truncated)
            verify(title.mapToItem(detailed, title.width, 0).x <= amount.mapToItem(detailed, 0, 0).x - 6)
        }

        // A text cut with "…" shows its whole text in a tooltip.
        function test_cutTextsCarryTheirWholeTextAsATooltip_data() {
            return [{ tag: "title", row: detailed, part: "title" }, { tag: "detail", row: detailed, part: "detail" },
                    { tag: "header", row: longHeader, part: "title" }]
        }
        function test_cutTextsCarryTheirWholeTextAsATooltip(data) {
            const text = find(data.row, data.part)
            verify(text.truncated)
            let tip = null
            for (let i = 0; i < text.children.length; ++i)
                if (text.children[i].cut === text)
                    tip = text.children[i]
            verify(tip, "no tooltip for the cut text")
            verify(tip.active)
        }

        function test_aHeaderWithoutANoteShowsItsTitleAlone() {
            verify(!find(header, "note").visible)
            compare(find(header, "title").x, 0)
            header.note = "Last 30"
            verify(find(header, "note").visible)
            compare(find(header, "note").x + find(header, "note").width, header.width)
        }
    }
}
