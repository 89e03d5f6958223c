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
        function selectIndex(index, animated) { selected = index }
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
