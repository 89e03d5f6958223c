import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Work

// "Needs you": the queue after the next move in its four sections, narrowed by kind with the
// chips, the quick replies offered as one block of the next free time, eight rows until "Show
// all", and the titles done today. A row shows its age; under the pointer, its buttons instead.
// Titles, reasons and names come from outside: plain text.
PageCard {
    id: card
    radius: 22
    padding: 24

    property var work: null
    property var queue: []   // the page's rows after the next move
    property string kind: "" // the page's kind filter, "" for all
    signal pick(string kind)
    signal asking(var plan)
    // Every row, not only the first eight.
    property bool all: false

    readonly property var kinds: [
        { kind: "agent", label: "Agents" }, { kind: "meeting", label: "Meetings" }, { kind: "promise", label: "Promises" },
        { kind: "person", label: "People" }, { kind: "issue", label: "Issues" }, { kind: "project", label: "Projects" }
    ]
    readonly property var present: kinds.filter(k => queue.some(r => r.kind === k.kind))
    readonly property var filtered: kind === "" ? queue : queue.filter(r => r.kind === kind)
    readonly property var shown: all || filtered.length <= 8 ? filtered : filtered.slice(0, 8)
    readonly property var groups: {
        const out = []
        for (const title of ["Now", "Today", "Waiting on you", "When there's time"]) {
            const rows = shown.filter(r => r.group === title)
            if (rows.length > 0) out.push({ title: title, rows: rows })
        }
        return out
    }
    readonly property var quick: work ? work.quick : ({})
    readonly property var done: work ? work.doneList : []

    objectName: "decisionsCard"

    // Another list of rows shown (a filter, "Show all", a row done or snoozed, a rebuild that
    // changed them): the rows spring back in, critically damped, unless motion is off: quickest
    // after a chip (response 0.2 s), then after "Show all"/"Show fewer" (0.25 s), else 0.3 s.
    readonly property string shownIds: shown.map(r => r.id).join("\n")
    property real rowsOpacity: 1
    readonly property bool easing: rowsSwap.running
    readonly property real swapResponse: rowsSwap.response
    property real nextResponse: 0.3
    function changeWith(response, change) {
        nextResponse = response
        change()
        nextResponse = 0.3
    }
    // Where each row shown stood (its row and its top in the sections), so that the rows that go
    // away can be drawn leaving from there: towards the leading edge, fading.
    property var places: ({})
    property var lastIds: []
    property var leaving: []
    onShownIdsChanged: {
        const now = shown.map(r => r.id)
        const gone = lastIds.filter(id => now.indexOf(id) < 0 && places[id] !== undefined).map(id => places[id])
        lastIds = now
        // Only the rows shown now are kept track of.
        const kept = {}
        for (const id of now)
            if (places[id] !== undefined)
                kept[id] = places[id]
        places = kept
        if (Design.still || Appearance.reduceMotion)
            return
        if (gone.length > 0) {
            leaveAway.stop()
            leaving = gone
            leaveAway.start()
        }
        rowsSwap.stop()
        rowsSwap.response = nextResponse
        rowsOpacity = 0.35
        rowsSwap.start()
    }
    ParallelAnimation {
        id: leaveAway
        NumberAnimation { target: leavingLayer; property: "x"; from: 0; to: -48; duration: 300; easing.type: Easing.OutCubic }
        NumberAnimation { target: leavingLayer; property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.OutCubic }
        onFinished: { card.leaving = []; leavingLayer.x = 0 }
    }
    WorkSpring {
        id: rowsSwap
        target: card
        property: "rowsOpacity"
        to: 1
        response: 0.3
    }

    component Words: Text {
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        CutTip {}
    }

    Column {
        width: card.width - 2 * card.padding
        spacing: 16

        Item {
            width: parent.width
            height: needsTitle.implicitHeight
            WorkTitle { id: needsTitle; text: "Needs you" }
            SizedText {
                id: headerCount
                objectName: "decisionsCount"
                anchors.right: parent.right
                anchors.baseline: needsTitle.baseline
                // Counts up (or down) to a new number; the first one stands at once.
                property int shownCount: 0
                readonly property int count: card.queue.length
                onCountChanged: {
                    counting.stop()
                    if (shownCount === 0 || count === 0 || Design.still || Appearance.reduceMotion) {
                        shownCount = count
                        return
                    }
                    counting.from = shownCount
                    counting.to = count
                    counting.start()
                }
                Component.onCompleted: shownCount = count
                NumberAnimation { id: counting; target: headerCount; property: "shownCount"; duration: 300; easing.type: Easing.OutCubic }
                text: String(shownCount)
                Accessible.name: card.queue.length + " waiting"
                color: Graphite.textMuted
                size: 12.5
            }
        }

        // The kinds, with two or more of them.
        Row {
            objectName: "kindChips"
            visible: card.present.length >= 2
            spacing: 4
            Repeater {
                model: [{ kind: "", label: "All" }].concat(card.present)
                AbstractButton {
                    id: chip
                    required property var modelData
                    readonly property bool picked: card.kind === modelData.kind
                    readonly property int count: modelData.kind === "" ? -1 : card.queue.filter(r => r.kind === modelData.kind).length
                    objectName: "kindChip"
                    height: 28
                    implicitWidth: chipRow.implicitWidth + 24
                    text: modelData.label
                    Accessible.name: modelData.label + (count >= 0 ? ", " + count : "")
                    Accessible.checked: picked
                    onClicked: if (!picked) card.changeWith(0.2, () => card.pick(modelData.kind))
                    background: Rectangle {
                        radius: 8
                        color: chip.picked ? Graphite.controlHigh : "transparent"
                        border.width: 1
                        border.color: chip.picked ? Theme.alpha(Graphite.white, 0.07) : "transparent"
                    }
                    contentItem: Item {
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            SizedText { id: chipLabel; text: chip.modelData.label; color: chip.picked ? Graphite.text : Graphite.textTertiary; size: 12.5; font.weight: Font.Medium; Accessible.ignored: true }
                            SizedText { visible: chip.count >= 0; text: String(chip.count); color: Graphite.textMuted; size: 11.5; anchors.baseline: chipLabel.baseline; Accessible.ignored: true }
                        }
                    }
                }
            }
        }

        // The quick replies together, in the next free time.
        Rectangle {
            objectName: "quickBatch"
            visible: card.kind === "" && card.quick.shown === true
            width: parent.width
            height: batchRow.implicitHeight + 24
            radius: 14
            color: Graphite.raised
            Row {
                id: batchRow
                x: 12; y: 12
                width: parent.width - 24
                spacing: 12
                Rectangle {
                    width: 32; height: 32; radius: 9
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.alpha(Graphite.warn, 0.12)
                    Symbol { anchors.centerIn: parent; name: "bolt"; size: 13; color: Graphite.warn }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32 - keepButton.width - 24
                    spacing: 2
                    SizedText { objectName: "quickLine"; width: parent.width; elide: Text.ElideRight; text: card.quick.line || ""; color: Graphite.text; size: 13.5; font.weight: Font.DemiBold }
                    SizedText { objectName: "quickWhen"; width: parent.width; elide: Text.ElideRight; text: card.quick.when || ""; color: Graphite.textMuted; size: 11.5 }
                }
                GraphiteButton {
                    id: keepButton
                    objectName: "keepQuickButton"
                    anchors.verticalCenter: parent.verticalCenter
                    controlSize: Graphite.Small
                    text: card.quick.kept ? "Kept" : "Keep the time"
                    enabled: card.quick.kept !== true
                    onClicked: card.work.keepQuick()
                }
            }
        }

        // The sections, the empty note and Show all.
        Column {
            id: sections
            width: parent.width
            spacing: 0
            // The rows that went away, where they stood, sliding out towards the leading edge.
            Item {
                id: leavingLayer
                objectName: "leavingRows"
                width: parent.width
                height: 0
                z: 1
                Repeater {
                    model: card.leaving
                    DecisionRow {
                        required property var modelData
                        objectName: "leavingRow"
                        y: modelData.y
                        width: leavingLayer.width
                        row: modelData.row
                        enabled: false
                        Accessible.ignored: true
                    }
                }
            }
            Item {
                visible: card.filtered.length === 0
                width: parent.width
                height: emptyNote.implicitHeight + 24
                SizedText {
                    id: emptyNote
                    objectName: "decisionsEmpty"
                    y: 12
                    text: "Nothing is waiting on you"
                    color: Graphite.textTertiary
                    size: 13.5
                }
            }
            Repeater {
                objectName: "decisionGroups"
                model: card.groups
                Column {
                    id: group
                    required property var modelData
                    opacity: card.rowsOpacity
                    required property int index
                    width: parent.width
                    Item {
                        width: parent.width
                        height: groupTitle.implicitHeight + 4 + (group.index === 0 ? 0 : 16)
                        SizedText {
                            id: groupTitle
                            objectName: "groupTitle"
                            y: group.index === 0 ? 0 : 16
                            text: group.modelData.title
                            color: group.modelData.title === "Now" ? Graphite.warn : Graphite.textMuted
                            size: 11.5
                        }
                        SizedText { anchors.right: parent.right; y: groupTitle.y; text: String(group.modelData.rows.length); color: Graphite.textMuted; size: 11.5 }
                    }
                    Repeater {
                        objectName: "decisionRows"
                        model: group.modelData.rows
                        DecisionRow {
                            id: shownRow
                            required property var modelData
                            readonly property real place: y + group.y
                            onPlaceChanged: card.places[modelData.id] = { row: modelData, y: place }
                            Component.onCompleted: card.places[modelData.id] = { row: modelData, y: place }
                            width: group.width
                            row: modelData
                            work: card.work
                            onAsking: plan => card.asking(plan)
                        }
                    }
                }
            }
            AbstractButton {
                id: showAll
                objectName: "showAllButton"
                visible: card.filtered.length >= 9
                topPadding: 12
                text: card.all ? "Show fewer" : "Show all " + card.filtered.length
                Accessible.name: text
                onClicked: card.changeWith(0.25, () => { card.all = !card.all })
                contentItem: Words { text: showAll.text; color: showAll.hovered ? Graphite.text : Graphite.textTertiary; font.pixelSize: 12; Accessible.ignored: true }
                background: null
            }
        }

        // Done today: the count and the three newest, struck through.
        Column {
            id: doneToday
            objectName: "doneToday"
            visible: card.done.length > 0
            width: parent.width
            spacing: 8
            topPadding: 12
            SizedText {
                objectName: "doneCount"
                text: "Done today \u00B7 " + card.done.length
                color: Graphite.good
                size: 11.5
                // The hairline along the list's top edge, above its 12 points of space.
                Rectangle { objectName: "doneRule"; y: -doneToday.topPadding; width: doneToday.width; height: 1; color: Theme.alpha(Graphite.white, 0.06) }
            }
            Repeater {
                objectName: "doneRows"
                model: card.done.slice(-3).reverse()
                Row {
                    required property var modelData
                    spacing: 8
                    Symbol { name: "checkmark"; size: 10; color: Graphite.good; anchors.verticalCenter: parent.verticalCenter }
                    SizedText {
                        id: doneTitle
                        objectName: "doneTitle"
                        text: parent.modelData
                        color: Graphite.textMuted
                        size: 12.5
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, card.width - 80)
                        // Struck through in the same grey at half strength, where the font strikes.
                        FontMetrics { id: doneMetrics; font: doneTitle.font }
                        Rectangle {
                            objectName: "doneStrike"
                            width: parent.width
                            height: 1
                            y: Math.round(doneTitle.baselineOffset - doneMetrics.strikeOutPosition * doneTitle.drawnScale)
                            color: Theme.alpha(Graphite.textMuted, 0.5)
                        }
                    }
                }
            }
        }
    }
}
