import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Dashboard

Item {
    id: scene
    width: 1400
    height: 200

    // The model as the bar reads it: the pages brought, the slide, the badges.
    QtObject {
        id: slide
        property real position: 0
    }
    QtObject {
        id: model
        property var pages: [
            { section: "today", title: "Today", subtitle: "Your day", tint: "#F59E0B", key: 1 },
            { section: "work", title: "Work", subtitle: "Time, focus and promises", tint: "#0EA5E9", key: 3 },
            { section: "life", title: "Life", subtitle: "Money and documents", tint: "#10B981", key: 4 },
        ]
        property int count: pages.length
        property QtObject slide: slide
        property var badges: ({})
        property int selected: -1
        property bool jumpOpen: false
        function selectIndex(index, animated) { selected = index }
    }

    // A page's caption menu as the bar reads it (the life page's parts); `chosen` lists choices.
    QtObject {
        id: partMenu
        property var items: [ { value: "money", title: "Money" }, { value: "payments", title: "Payments" },
                              { value: "subscriptions", title: "Subscriptions" } ]
        property string current: "money"
        property string label: "Life · Money"
        property string help: "Money, payments and subscriptions"
        property var chosen: []
        function choose(value) { chosen = chosen.concat([value]) }
    }

    // The update control as the bar reads it; `presses` counts what reaches it.
    QtObject {
        id: control
        property bool updating: false
        property string label: updating ? "Updating" : "Update"
        property string symbol: "arrow.clockwise"
        property string help: "Read new mail now and add what was paid (Ctrl+R)"
        property int presses: 0
        function updateNow() { presses += 1; updating = true }
    }

    SectionBar {
        id: bar
        width: 1360
        height: 52
        model: model
        update: control
    }

    TestCase {
        name: "SectionBar"
        when: windowShown

        function find(name) {
            const pending = [bar]
            while (pending.length > 0) {
                const item = pending.shift()
                if (item.objectName === name)
                    return item
                for (let i = 0; i < item.children.length; ++i)
                    pending.push(item.children[i])
            }
            return null
        }

        function init() {
            bar.width = 1360
            bar.update = control
            slide.position = 0
            model.badges = {}
            model.selected = -1
            control.updating = false
            control.presses = 0
            model.jumpOpen = false
            bar.paletteClosed = 0
            bar.menu = null
            bar.statusLine = ""
            partMenu.chosen = []
        }

        // The search button: 190 points with "Search" down to 1180, 74 with the symbol and key
        // below; a click opens the jump palette and the next closes it.
        function test_searchButtonOpensThePalette_data() {
            return [
                { tag: "1360", width: 1360, buttonWidth: 190, label: true },
                { tag: "1239", width: 1239, buttonWidth: 190, label: true },
                { tag: "1180", width: 1180, buttonWidth: 190, label: true },
                { tag: "1179", width: 1179, buttonWidth: 74, label: false },
            ]
        }

        function test_searchButtonOpensThePalette(data) {
            bar.width = data.width
            const button = find("searchButton")
            verify(button.visible)
            compare(button.width, data.buttonWidth)
            compare(find("searchLabel").visible, data.label)
            compare(button.Accessible.name, "Search")
            compare(button.Accessible.description, "Go to any part of the dashboard (Ctrl+K)")
            // left of the update control
            verify(button.mapToItem(bar, button.width, 0).x + 10 <= find("updateControl").mapToItem(bar, 0, 0).x + 0.5)
            mouseClick(button)
            compare(model.jumpOpen, true)
            mouseClick(button)
            compare(model.jumpOpen, false)
        }

        // A press that closed the palette (outside it, on the button) doesn't open it again.
        function test_aClickThatClosedThePaletteLeavesItClosed() {
            model.jumpOpen = true
            model.jumpOpen = false // the palette closed on the press
            mouseClick(find("searchButton"))
            compare(model.jumpOpen, false)
            wait(320)
            mouseClick(find("searchButton"))
            compare(model.jumpOpen, true)
        }

        // A page's menu takes the caption's place: its label, its items in order, a choice told
        // to the menu; the subtitle and the status line stand aside.
        function test_aPagesMenuIsTheCaption() {
            slide.position = 2
            bar.statusLine = "3 emails waiting to be read"
            bar.menu = partMenu
            const menu = find("captionMenu")
            verify(menu.visible)
            compare(find("captionMenuLabel").text, "Life · Money")
            compare(menu.Accessible.name, "Life · Money")
            compare(find("sectionCaption").visible, false)
            compare(find("sectionStatus").visible, false)
            mouseClick(menu)
            const popup = findChild(bar, "captionMenuPopup")
            tryVerify(() => popup.opened)
            compare(popup.count, 3)
            compare(popup.itemAt(0).text, "Money")
            compare(popup.itemAt(0).checked, true)
            compare(popup.itemAt(2).text, "Subscriptions")
            popup.itemAt(1).triggered()
            compare(partMenu.chosen, ["payments"])
            popup.close()
            // Narrow windows keep no caption at all.
            bar.width = 1239
            compare(menu.visible, false)
        }

        // The page's menu is drawn dark as the page under it, its entries in light plain text,
        // under a light desktop's colours and a dark one's.
        function test_thePagesMenuIsDarkOnEitherDesktop_data() {
            return [
                { tag: "light desktop", window: "#EFEFEF", text: "#101010" },
                { tag: "dark desktop", window: "#303030", text: "#F0F0F0" },
            ]
        }

        function test_thePagesMenuIsDarkOnEitherDesktop(data) {
            // The desktop's colours reach a popup through the window it opens in.
            const desktop = scene.Window.window.palette
            const roles = { window: data.window, base: data.window, button: data.window,
                            windowText: data.text, text: data.text, buttonText: data.text }
            const before = {}
            for (const role in roles) {
                before[role] = desktop[role]
                desktop[role] = roles[role]
            }
            slide.position = 2
            bar.menu = partMenu
            mouseClick(find("captionMenu"))
            const popup = findChild(bar, "captionMenuPopup")
            tryVerify(() => popup.opened)
            const fill = popup.background.color
            verify(fill.hslLightness < 0.24, "fill " + fill)
            compare(popup.count, 3)
            for (let i = 0; i < popup.count; ++i) {
                const words = popup.itemAt(i).contentItem
                compare(words.textFormat, Text.PlainText)
                verify(words.color.hslLightness > 0.8, popup.itemAt(i).text + " " + words.color)
            }
            popup.close()
            tryVerify(() => !popup.visible)
            for (const role in before)
                desktop[role] = before[role]
        }

        // Without a menu the mail reading's status stands in for the subtitle, one line of at
        // most 190 points; with no status the subtitle comes back.
        function test_theStatusLineStandsInForTheSubtitle() {
            bar.statusLine = "12 emails waiting to be read · the AI didn't answer (the engine is offline). Update tries again."
            const status = find("sectionStatus")
            verify(status.visible)
            compare(status.text, bar.statusLine)
            verify(status.width <= 190)
            compare(status.truncated, true)
            compare(find("sectionCaption").visible, false)
            bar.statusLine = ""
            compare(status.visible, false)
            compare(find("sectionCaption").visible, true)
            compare(find("sectionCaption").text, "Your day")
        }

        function test_shownPageRoundsTheSlide_data() {
            return [
                { tag: "first", position: 0, shown: 0, caption: "Your day" },
                { tag: "just before half-way", position: 0.49, shown: 0, caption: "Your day" },
                { tag: "half-way", position: 1.5, shown: 2, caption: "Money and documents" },
                { tag: "before the start", position: -2, shown: 0, caption: "Your day" },
                { tag: "past the last page", position: 9, shown: 2, caption: "Money and documents" },
                { tag: "not a number", position: NaN, shown: 2, caption: "Money and documents" },
            ]
        }

        function test_shownPageRoundsTheSlide(data) {
            slide.position = data.position
            compare(bar.shownIndex, data.shown)
            compare(find("sectionCaption").text, data.caption)
        }

        function test_widthBreakpoints_data() {
            return [
                { tag: "1360", width: 1360, compact: false, pad: 82 },
                { tag: "1240", width: 1240, compact: false, pad: 32 },
                { tag: "1239", width: 1239, compact: true, pad: 32 },
                { tag: "1100", width: 1100, compact: true, pad: 32 },
            ]
        }

        function test_widthBreakpoints(data) {
            bar.width = data.width
            compare(bar.compact, data.compact)
            compare(bar.pad, data.pad)
            compare(find("sectionDate").visible, !data.compact)
        }

        function test_pillFollowsTheSlide() {
            const pill = find("sectionPill")
            const work = find("sectionTab_work")
            const life = find("sectionTab_life")
            tryVerify(() => pill.visible && work.width > 0)
            slide.position = 1
            compare(pill.width, work.width)
            compare(pill.x, 4 + work.x)
            slide.position = 1.25
            // the right edge leads (0.25^0.55 of the way), the left trails (0.25^1.8)
            fuzzyCompare(pill.x, 4 + work.x + (life.x - work.x) * Math.pow(0.25, 1.8), 0.01)
            fuzzyCompare(pill.x + pill.width, 4 + work.x + work.width + (life.x + life.width - work.x - work.width) * Math.pow(0.25, 0.55), 0.01)
        }

        function test_badgesShowTheirCountAndZeroToo() {
            model.badges = { life: { count: 0, alert: false }, work: { count: 3, alert: true } }
            compare(find("sectionBadge_life").visible, true)
            compare(find("sectionBadge_life").text, "0")
            compare(find("sectionBadge_work").text, "3")
            compare(find("sectionBadge_work").color, PageKit.alert)
            compare(find("sectionBadge_today").visible, false)
        }

        // A tab's help names the page, what it holds and its key, shown while the pointer rests.
        function test_aTabsHelpNamesItsPageAndKey() {
            const life = find("sectionTab_life")
            tryVerify(() => life.width > 0)
            let tip = null
            for (let i = 0; i < life.data.length; ++i)
                if (life.data[i].objectName === "sectionTabTip_life")
                    tip = life.data[i]
            verify(tip !== null)
            compare(tip.text, "Life — Money and documents (Ctrl+4)")
            mouseMove(life, life.width / 2, life.height / 2)
            tryCompare(tip, "visible", true)
            mouseMove(bar, 2, 2)
            tryCompare(tip, "visible", false)
        }

        function test_clickingATabSelectsItsPage() {
            const life = find("sectionTab_life")
            tryVerify(() => life.width > 0)
            mouseClick(life)
            compare(model.selected, 2)
        }

        // The update control sits in the trailing group in its compact form, left of the date,
        // at every width; without a control there is no button.
        function test_updateControlIsCompactBeforeTheDate_data() {
            return [ { tag: "1360", width: 1360 }, { tag: "1100", width: 1100 } ]
        }

        function test_updateControlIsCompactBeforeTheDate(data) {
            bar.width = data.width
            const button = find("updateControl")
            verify(button !== null)
            verify(button.visible)
            verify(button.compact)
            compare(button.width, 34)
            compare(find("updateLabel").visible, false)
            const date = find("sectionDate")
            const right = () => button.mapToItem(bar, button.width, 0).x
            if (!bar.compact)
                tryVerify(() => right() + 10 <= date.mapToItem(bar, 0, 0).x)
            else
                tryVerify(() => Math.abs(right() - (bar.width - bar.pad)) < 0.5, 2000, "at the bar's trailing edge")
            bar.update = null
            compare(button.visible, false)
        }

        function test_updateControlPressesAndFollowsTheUpdate() {
            const button = find("updateControl")
            compare(button.Accessible.name, "Update")
            compare(button.Accessible.description, "Read new mail now and add what was paid (Ctrl+R)")
            mouseClick(button)
            compare(control.presses, 1)
            compare(button.label, "Updating")
            compare(button.Accessible.name, "Updating")
            verify(button.updating)
            control.updating = false
            compare(find("updateArrow").rotation, 0)
        }
    }
}
