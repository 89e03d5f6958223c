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

    SectionBar {
        id: bar
        width: 1360
        height: 52
        model: model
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
            slide.position = 0
            model.badges = {}
            model.selected = -1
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
    }
}
