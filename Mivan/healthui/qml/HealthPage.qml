import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Dialogs
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health
import Mivel.Intake
import Mivel.Insights

// The dashboard's health page, over the health area's HealthModel (`health`): the header with
// today's readiness and the wearables' Sync, then one of its parts, picked with the tabs:
// Today (the stat row and the sentences behind the verdict, the bento of today's cards under it,
// HealthBento, and what the insights last concluded: `insights`, HealthInsights), Sleep & heart (the vitals' stories and measures over 7, 30 or 90
// days), Body & habits (the follow-ups card, `followUps`; the cycle and glucose cards, `body`), Food (today's meals against the
// goals, the week's calories and the meal tiles, FoodSection), Training (the week's numbers,
// the load of eight weeks and what it shows, the recent sessions and the strength log:
// TrainingSection, once a workout, an insight or a strength session is there) and Blood work (the summary card, the
// ten panels of marker rows, the reports). A part without data isn't offered; with no value at
// all the page says how data arrives. A focus key picks the part ("recovery", "insights", "today";
// "vitals", "sleep"; "body", "followups"; "food"; "training"; "blood", "reports" or a marker's key, whose row opens and
// is scrolled to). Every text from the stores is plain text. The page is always on the dark
// dashboard. Files dropped anywhere on the page, or chosen with "Add blood test", go to `drops`
// (HealthDrops): the reading card shows over the page, and the part where the result landed
// (blood work or food) comes up.
SectionScroll {
    id: root

    topInset: 22
    bottomInset: 36

    property var health: null   // HealthModel
    property var insights: null // HealthInsights, or null before the area has made it
    property var followUps: null // FollowUpsCardModel, or null
    // The follow-ups card shows while "Health follow-ups" is on in Settings › Life.
    readonly property bool followUpsOn: followUps !== null && followUps.on
    property var bodyHabits: null // BodyHabitsModel, or null
    property var trainingPlan: null // TrainingPlanCard, or null: no plan card
    property var monthReview: null // the month review's window, or null
    property var drops: null // HealthDrops, or null: nothing is dropped or added here
    property string focusKey: ""

    readonly property var readiness: health ? health.readiness : ({})
    readonly property var stats: readiness.stats || []
    readonly property bool hasData: health !== null && health.hasData
    readonly property bool loaded: health !== null && health.loaded
    readonly property var warning: insights ? insights.warning : ({})
    readonly property var forecast: insights ? insights.forecast : ({})
    readonly property var findings: insights ? insights.sureFindings : []
    readonly property bool hasInsights: (warning.title || "").length > 0 || forecast.value !== undefined
                                        || findings.length > 0
    readonly property var blood: health ? health.blood : ({})
    // Whether each part has something to show, told by the model (the page reads a part's
    // figures only for the part: the vitals alone are thousands of values).
    readonly property bool hasVitals: health !== null && health.hasVitals
    readonly property bool hasBlood: (blood.count || 0) > 0
    // The food part is there with a meal store, also before the first meal (it says how they come).
    readonly property bool hasFood: health !== null && health.hasFood
    readonly property bool hasMealsLately: health !== null && health.hasMealsLately
    // Meals and workouts alone leave the page in its first run: they show under the hero.
    readonly property bool anything: hasData || hasBlood || hasBody
    // No daily values, blood tests or body readings yet: the first-run hero, with the food
    // section under it and the training section when there are workouts.
    readonly property bool firstRun: loaded && !anything
    // The body part's readings cards: the cycle, and glucose with the month's meal rises.
    readonly property bool hasBody: health !== null && health.hasBody
    // The training part: the week's numbers, the load, the insights and the recent sessions
    // (TrainingSection), and the strength log's newest sessions (StrengthCard).
    readonly property bool hasTraining: health !== null && health.hasTraining

    // The figures of the parts but Today as each last showed them: a reading applied while a part
    // is hidden makes nothing in it again; the part takes the new figures when it shows (and
    // follows them until it is first made). The blood work is told only when it differs.
    property int figuresRead: 0
    property var vitalsHeld: ({})
    property var bodyHeld: ({})
    property var foodHeld: ({})
    property var trainingHeld: ({})
    property var strengthHeld: []
    property var heldAt: ({ vitals: -1, body: -1, food: -1, training: -1 })
    function hold() {
        if (!health)
            return
        const at = heldAt
        const now = figuresRead
        if (at.vitals !== now && (part === "sleep" || !vitalsPart.made)) { vitalsHeld = health.vitals; at.vitals = now }
        if (at.body !== now && (part === "body" || !bodyPart.made)) { bodyHeld = health.body; at.body = now }
        if (at.food !== now && (part === "food" || firstRun || !foodLoader.made)) { foodHeld = health.food; at.food = now }
        if (at.training !== now && (part === "training" || firstRun || !trainingLoader.made)) {
            trainingHeld = health.training
            strengthHeld = health.strength
            at.training = now
        }
    }
    Connections {
        target: root.health
        function onChanged() { root.figuresRead++; root.hold() }
    }
    onHealthChanged: hold()
    onPartChanged: hold()
    onFirstRunChanged: hold()

    // The part shown, and the marker row a focus or a click opened.
    readonly property string part: health ? health.part : "today"
    readonly property string expanded: health ? health.expanded : ""
    function setPart(value) { if (health) health.part = value }
    function setExpanded(value) { if (health) health.expanded = value }
    // A marker's results over time, read again with the blood work (only an open row asks).
    function markerHistory(key) { return root.health && root.blood ? root.health.markerHistory(key) : [] }
    property bool allMeasures: false
    readonly property var parts: {
        const list = []
        if (hasData || hasInsights || (!hasBlood && !hasMealsLately)) list.push({ value: "today", label: "Today" })
        if (hasVitals) list.push({ value: "sleep", label: "Sleep & heart" })
        if (followUpsOn || bodyHabits !== null || hasBody) list.push({ value: "body", label: "Body & habits" })
        if (hasFood) list.push({ value: "food", label: "Food" })
        if (hasTraining) list.push({ value: "training", label: "Training" })
        if (hasBlood) list.push({ value: "blood", label: "Blood work" })
        return list
    }

    objectName: "healthPage"

    // The parts not shown are made in the background (between frames, one after the other) a
    // moment after the page first shows with its figures, so opening it waits only for the part
    // in view; none starts while a picked part is still being made or while the page is away.
    property bool restMade: false
    readonly property bool restGoes: restMade && onScreen && !partWaiting
    readonly property bool partWaiting: vitalsPart.waiting || bloodPart.waiting || followUpsPart.waiting
                                        || bodyPart.waiting || foodLoader.waiting || trainingLoader.waiting
    // A part that was still being made is there: a block to bring into view may be in it.
    function partMade() {
        if (revealAnchor.length > 0) {
            revealed.stop()
            scrollLater.restart()
        }
    }
    // Where a part still being made will show: the rest of the view held for it (nothing under
    // it moves when it comes), a faint card meanwhile.
    component PartWait: Rectangle {
        property bool waiting: false
        objectName: "partWait"
        visible: waiting
        width: parent ? parent.width : 0
        height: waiting ? root.height : 0
        radius: 22
        color: PageKit.white(0.03)
    }
    Timer {
        id: makeRest
        interval: 600
        running: !root.restMade && root.onScreen && root.loaded
        onTriggered: root.restMade = true
    }

    function partFor(key) {
        if (key === "recovery" || key === "insights" || key === "today") return "today"
        if (key === "vitals" || key === "sleep") return "sleep"
        if (key === "body" || key === "followups") return "body"
        if (key === "food" || key === "meals") return "food"
        if (key === "training") return "training"
        return "blood"
    }
    // Takes the focus key once the model has been read (a marker key needs the markers). Until
    // then the key waits on the model: a page made again meanwhile takes it up.
    function followFocus() {
        if (focusKey.length > 0 && health) {
            health.waitingFocus = focusKey
            focusKey = ""
        }
        if (!loaded || !health || health.waitingFocus.length === 0)
            return
        const key = health.waitingFocus
        health.waitingFocus = ""
        setPart(partFor(key))
        asked = part
        // Read from the model itself: the page's own bindings may still hold the last figures
        // when `loaded` turns true.
        const panels = (health.blood || {}).panels || []
        for (const panel of panels)
            for (const m of panel.markers)
                if (m.key === key) {
                    setExpanded(key)
                    revealLater("holder-" + key)
                    return
                }
        if (key === "reports") {
            revealLater("reportsSection")
            return
        }
        // A block of a part: brought to the top once its part is made.
        const blocks = { recovery: "recoverySection", insights: "insightsSection", vitals: "vitalsSection",
                         followups: "followUpsSection", body: "bodySection", food: "foodPart", meals: "foodPart",
                         training: "trainingPart" }
        if (blocks[key] !== undefined)
            revealLater(blocks[key])
    }
    // The block to bring into view, kept on the model until this page has shown it for a moment:
    // a page the dashboard makes again, or rows a reload made again, scroll to it once more.
    readonly property string revealAnchor: health ? health.reveal : ""
    function revealLater(anchor) {
        if (health)
            health.reveal = anchor
        revealed.stop()
        scrollLater.restart()
    }
    // The user moved on: nothing more is brought into view.
    function forgetReveal() {
        scrollLater.stop()
        revealed.stop()
        if (health && health.reveal.length > 0)
            health.reveal = ""
    }
    onBloodChanged: if (revealAnchor.length > 0) { revealed.stop(); scrollLater.restart() }
    Connections {
        target: root.scroller()
        ignoreUnknownSignals: true
        function onMovementStarted() { root.forgetReveal() }
    }
    // The scroll view of the page's column.
    function scroller() {
        for (let i = 0; i < root.children.length; ++i)
            if (root.children[i].contentY !== undefined && root.children[i].contentItem !== undefined)
                return root.children[i]
        return null
    }
    function find(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found) return found
        }
        return null
    }
    Timer {
        id: scrollLater
        interval: 350
        onTriggered: {
            const flick = root.scroller()
            const target = root.find(root, root.revealAnchor)
            if (!flick || !target || !flick.visible || root.revealAnchor.length === 0)
                return
            const y = target.mapToItem(flick.contentItem, 0, 0).y - 12
            flick.contentY = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
            if (root.onScreen)
                revealed.restart()
        }
    }
    // Shown on screen for a moment: done.
    Timer {
        id: revealed
        interval: 1500
        onTriggered: if (root.health) root.health.reveal = ""
    }
    onOnScreenChanged: if (onScreen && revealAnchor.length > 0) scrollLater.restart()
    onFocusKeyChanged: followFocus()
    onLoadedChanged: { keepPart(); followFocus() }
    Component.onCompleted: {
        hold()
        if (health) {
            mealsSeen = health.mealLanded
            bloodSeen = health.landed
        }
        keepPart()
        followFocus()
        if (revealAnchor.length > 0 && !scrollLater.running)
            scrollLater.restart()
    }
    // A part not offered (no data for it) gives way to the first one that is.
    // A part a focus asked for before its data was read comes back once the data is there.
    property string asked: ""
    function keepPart() {
        if (asked.length > 0 && parts.some(p => p.value === asked)) {
            setPart(asked)
            asked = ""
        } else if (loaded && parts.length > 0 && !parts.some(p => p.value === part)) {
            setPart(parts[0].value)
        }
    }
    onPartsChanged: keepPart()

    // The model reloads on the store's changes only while the page is on screen.
    Binding { target: root.health; property: "onScreen"; value: root.onScreen; when: root.health !== null }
    Component.onDestruction: if (health) health.onScreen = false

    // The headline: where the numbers come from, the kind of day and its week, the summary; the
    // page's actions at the row's foot.
    Arrive {
        index: 0
        shown: root.shown
        width: parent ? parent.width : 0
        height: headRow.implicitHeight
        RowLayout {
            id: headRow
            width: parent.width
            spacing: 12
            HealthHeadline {
                Layout.fillWidth: true
                headline: root.health ? root.health.headline : ({})
                holding: root.health !== null && root.health.holding
                fallback: root.loaded && root.health ? (root.health.headline.fallback || "") : ""
            }
        PageHeader {
            id: header
            Layout.alignment: Qt.AlignBottom
            Layout.bottomMargin: 6
            // Room for the actions with their labels (the header's own width follows what it shows,
            // and would keep them as symbols once it has shrunk).
            Layout.preferredWidth: Math.max(implicitWidth, (addBloodTest.visible ? addBloodTest.fullWidth : 0)
                                            + (doctorButton.visible ? doctorButton.fullWidth + 8 : 0)
                                            + (syncButton.visible ? syncButton.fullWidth + 8 : 0))
            eyebrow: "Health"
            title: "Health"
            HeaderAction {
                id: syncButton
                objectName: "syncButton"
                controlSize: Graphite.Large
                visible: root.health !== null && root.health.canSync
                enabled: root.health !== null && root.health.busy.length === 0
                text: "Sync"
                symbol: "arrow.triangle.2.circlepath"
                onClicked: root.health.syncWearables()
            }
            HeaderAction {
                id: doctorButton
                objectName: "doctorButton"
                controlSize: Graphite.Large
                visible: root.health !== null && root.health.canSummarize && (root.hasData || root.hasBlood)
                enabled: root.health !== null && !root.health.summarizing
                text: "For my doctor"
                symbol: "stethoscope"
                ToolTip.visible: hovered
                ToolTip.text: "A PDF to bring to an appointment: blood results, the last month's measures, training, supplements and questions to ask"
                onClicked: root.health.makeDoctorSummary()
            }
            HeaderAction {
                id: addBloodTest
                objectName: "addBloodTest"
                controlSize: Graphite.Large
                visible: root.drops !== null
                enabled: root.drops !== null && !root.drops.picking
                text: "Add blood test"
                symbol: "plus"
                prominent: true
                ToolTip.visible: hovered
                ToolTip.text: "A blood test report, as a PDF or a photo"
                onClicked: root.drops.pickBloodTests(Window.window)
            }
        }
        }
    }

    Notice {
        objectName: "healthBusy"
        visible: root.health !== null && root.health.busy.length > 0
        width: parent ? parent.width : 0
        dark: true
        text: root.health ? root.health.busy : ""
        symbol: "hourglass"
    }
    Notice {
        objectName: "healthMessage"
        visible: root.health !== null && root.health.message.length > 0 && root.health.busy.length === 0
        width: parent ? parent.width : 0
        dark: true
        text: root.health ? root.health.message : ""
        failed: root.health !== null && root.health.failed
        symbol: "info.circle.fill"
    }

    // What a removal (a report's values, a meal) did, with its undo: floating at the foot of the
    // view over whichever part shows, so it is in sight where the user removed it (the last
    // report's removal takes the blood work away).
    Rectangle {
        id: removalCard
        objectName: "healthRemoval"
        readonly property var removal: root.health ? root.health.removal : ({})
        readonly property real padding: 14
        parent: root
        z: 4
        visible: (removal.text || "").length > 0
        width: Math.min(720, root.width - 64)
        height: removalRow.implicitHeight + 2 * padding
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.bottomMargin: 20
        radius: 16
        color: Theme.alpha(Theme.pillFill, 1)
        border.width: 1
        border.color: PageKit.white(0.1)
        // Clicks on it stay on it.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
        RowLayout {
            id: removalRow
            x: removalCard.padding
            y: removalCard.padding
            width: parent.width - 2 * removalCard.padding
            spacing: 12
            Symbol {
                name: removalCard.removal.failed ? "exclamationmark.triangle.fill" : "trash"
                size: 14
                color: removalCard.removal.failed ? PageKit.statusAmber : HealthKit.secondaryText
            }
            Text {
                objectName: "removalText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: removalCard.removal.text || ""
                font.pixelSize: 13
                color: HealthKit.text
            }
            GraphiteButton {
                objectName: "undoRemoval"
                visible: removalCard.removal.canUndo === true
                enabled: root.health !== null && !root.health.removing
                text: "Undo"
                controlSize: Graphite.Small
                onClicked: root.health.undoRemoval()
            }
            GraphiteButton {
                objectName: "dismissRemoval"
                text: "OK"
                controlSize: Graphite.Small
                onClicked: root.health.dismissRemoval()
            }
        }
    }

    // The parts, on the dark floating bar.
    Item {
        // Its own condition, not the bar's `visible` (which reads false while this is hidden).
        readonly property bool showing: root.anything && root.parts.length > 1
        width: parent ? parent.width : 0
        height: showing ? tabs.implicitHeight + 16 : 0
        visible: showing
        FloatingBar {
            id: tabs
            objectName: "healthTabs"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            items: root.parts.map(p => ({ value: p.value, title: p.label }))
            Binding on selection { value: root.part }
            onActivated: value => { root.asked = ""; root.forgetReveal(); root.setPart(value) }
        }
    }

    // Nothing yet: what the page is for and the three ways in.
    FirstRunHero {
        visible: root.firstRun
        width: parent ? parent.width : 0
        height: visible ? implicitHeight : 0
        health: root.health
        drops: root.drops
    }

    // Today: the stat row and the sentences behind the verdict.
    Arrive {
        objectName: "recoverySection"
        index: 1
        shown: root.shown
        visible: root.hasData && root.part === "today"
        width: parent ? parent.width : 0
        height: visible ? recoveryColumn.implicitHeight : 0
        Column {
            id: recoveryColumn
            width: parent.width
            spacing: 12
            StatRow {
                objectName: "statRow"
                // Without a recovery or a readiness score there's no day to rate: no stat row.
                visible: (root.readiness.tier || "unknown") !== "unknown"
                width: parent.width
                height: implicitHeight
                row: root.health ? root.health.statRow : ({})
                shown: root.shown
            }
            Repeater {
                model: root.readiness.notes || []
                delegate: Text {
                    required property string modelData
                    width: recoveryColumn.width
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: modelData
                    font.pixelSize: 13
                    color: HealthKit.secondaryText
                }
            }
        }
    }

    // The bento of today's cards under the stat row.
    Arrive {
        id: bentoSection
        objectName: "bentoSection"
        index: 2
        shown: root.shown
        visible: root.anything && root.part === "today"
        width: parent ? parent.width : 0
        height: visible ? (bentoLoader.item ? bentoLoader.item.implicitHeight : bentoRoom) : 0
        // Until it is made, its room: the grid's two rows and the outlook row when it will show
        // (the bento is made with these heights, so its room is the bento's own).
        readonly property real rowHeight: 356
        readonly property real outlookHeight: 300
        readonly property real bentoRoom: 2 * rowHeight + Bento.gap
                                          + ((root.forecast || {}).value !== undefined || (root.health ? root.health.highlights : []).length > 0 ? 16 + outlookHeight : 0)
        // Made between the frames after the page's first one, which shows the headline and the
        // stat row.
        Loader {
            id: bentoLoader
            width: parent.width
            asynchronous: true
            sourceComponent: Component {
                HealthBento {
                    health: root.health
                    insights: root.insights
                    shown: root.shown
                    inView: root.onScreen && bentoLoader.visible
                    rowHeight: bentoSection.rowHeight
                    outlookHeight: bentoSection.outlookHeight
                }
            }
        }
    }

    // Sleep & heart: the stories, the range, and the measures no story tells.
    Arrive {
        objectName: "vitalsSection"
        index: 1
        shown: root.shown
        visible: root.hasVitals && root.part === "sleep"
        width: parent ? parent.width : 0
        height: visible ? (vitalsPart.item ? vitalsPart.item.implicitHeight : root.height) : 0
        PartWait { waiting: vitalsPart.waiting }
        PartLoader {
            id: vitalsPart
            width: parent.width
            showing: root.hasVitals && root.part === "sleep"
            rest: root.restGoes
            onLoaded: root.partMade()
            sourceComponent: Component {
                Column {
                    id: vitalsColumn
                    spacing: 14
                    RowLayout {
                        width: parent.width
                        SectionTitle {
                            Layout.fillWidth: true
                            title: "Sleep, heart and activity"
                            detail: "Last " + (root.health ? root.health.range : 30) + " days \u00b7 against your usual"
                            symbol: "waveform.path.ecg"
                            tint: HealthKit.accent
                        }
                        RangePicker {
                            objectName: "rangePicker"
                            range: root.health ? root.health.range : 30
                            onRangeChanged: if (root.health && root.health.range !== range) root.health.range = range
                        }
                    }
                    Grid {
                        id: storyGrid
                        readonly property int count: (root.vitalsHeld.stories || []).length
                        width: parent.width
                        columns: Math.max(1, Math.min(3, count))
                        spacing: 14
                        Repeater {
                            model: root.vitalsHeld.stories || []
                            delegate: StoryCard {
                                required property var modelData
                                objectName: "story_" + modelData.title
                                width: (storyGrid.width - (storyGrid.columns - 1) * storyGrid.spacing) / storyGrid.columns
                                story: modelData
                                health: root.health
                                marks: root.health ? (root.health.marks[modelData.lead.key] || []) : []
                                shown: root.shown
                            }
                        }
                    }
                    GraphiteButton {
                        objectName: "allMeasures"
                        visible: (root.vitalsHeld.measures || []).length > 0
                        text: root.allMeasures ? "Fewer measures" : "All measures \u00b7 " + (root.vitalsHeld.measures || []).length + " more"
                        symbol: root.allMeasures ? "chevron.up" : "chevron.down"
                        onClicked: root.allMeasures = !root.allMeasures
                    }
                    Grid {
                        id: measureGrid
                        visible: root.allMeasures
                        width: parent.width
                        columns: 3
                        spacing: 14
                        Repeater {
                            model: root.allMeasures ? (root.vitalsHeld.measures || []) : []
                            delegate: MeasureTile {
                                required property var modelData
                                width: (measureGrid.width - 2 * measureGrid.spacing) / 3
                                measure: modelData
                                health: root.health
                                marks: root.health ? (root.health.marks[modelData.key] || []) : []
                            }
                        }
                    }
                }
            }
        }
    }

    // The sleep part's import row: the phone's health export, whatever the vitals hold.
    Item {
        objectName: "importRow"
        visible: root.hasVitals && root.part === "sleep" && root.drops !== null
        width: parent ? parent.width : 0
        height: visible ? importButton.implicitHeight : 0
        GraphiteButton {
            id: importButton
            objectName: "importAppleHealth"
            anchors.right: parent.right
            text: "Import from Apple Health"
            enabled: root.drops !== null && !root.drops.picking
            onClicked: root.drops.pickExports(Window.window)
            HoverHandler { id: importHover }
            PlainToolTip {
                visible: importHover.hovered
                delay: 800
                text: "The export from the iPhone's Health app (your picture \u2192 Export All Health Data)"
            }
        }
    }

    // Blood work: the summary, the panels of marker rows, the reports.
    Arrive {
        id: bloodArrive
        objectName: "bloodSection"
        index: 1
        shown: root.shown
        visible: root.hasBlood && root.part === "blood"
        width: parent ? parent.width : 0
        height: visible ? (bloodPart.item ? bloodPart.item.implicitHeight : root.height) : 0
        PartWait { waiting: bloodPart.waiting }
        PartLoader {
            id: bloodPart
            width: parent.width
            showing: root.hasBlood && root.part === "blood"
            rest: trainingLoader.settled && root.restGoes
            onLoaded: root.partMade()
            sourceComponent: Component {
                Column {
                    id: bloodColumn
                    spacing: 22
                    // The stretch of the column the scroll view shows, with 200 to 400 points to
                    // spare on either side, in steps of 200 points (so scrolling moves it only now
                    // and then): the marker rows outside it aren't in the window (a row keeps its
                    // place and its height). Under Design.flat every row is drawn.
                    // While another part shows, the stretch stays where it was (the rows aren't
                    // looked at again for every move of the parts above).
                    readonly property bool culls: !root.flat && root.height > 0
                    property real viewTop: 0
                    readonly property real viewBottom: viewTop + root.height + 600
                    Binding on viewTop {
                        when: root.part === "blood"
                        restoreMode: Binding.RestoreNone
                        value: Math.floor((root.contentY - bloodArrive.y) / 200) * 200 - 200
                    }
                    // Glows when a blood test's results land.
                    LandingGlow {
                        objectName: "bloodGlow"
                        width: parent.width
                        height: bloodWorkCard.implicitHeight
                        token: root.health ? root.health.landed : 0
                        // The part is made as the results land: it glows as it comes.
                        onAppear: true
                        radius: 22
                        tint: Graphite.accent
                        BloodWorkCard {
                            id: bloodWorkCard
                            objectName: "bloodWorkCard"
                            width: parent.width
                            height: implicitHeight
                            blood: root.blood
                            shown: root.shown && root.part === "blood"
                            onOpen: key => { root.focusKey = key }
                        }
                    }
                    Repeater {
                        model: root.blood.panels || []
                        delegate: Column {
                            id: panel
                            required property var modelData
                            objectName: "panel_" + modelData.name
                            width: bloodColumn.width
                            spacing: 14
                            SectionTitle {
                                width: parent.width
                                title: panel.modelData.name
                                detail: panel.modelData.detail
                                symbol: panel.modelData.symbol
                                tint: panel.modelData.colour
                            }
                            HealthCard {
                                id: rowsCard
                                width: parent.width
                                height: rows.implicitHeight
                                dark: true
                                radius: 22
                                padding: 0
                                Column {
                                    id: rows
                                    width: parent.width
                                    Repeater {
                                        model: panel.modelData.markers
                                        delegate: Item {
                                            id: rowHolder
                                            required property var modelData
                                            required property int index
                                            // The row's place, also while the row is away from the window.
                                            objectName: "holder-" + (modelData.key || "")
                                            readonly property real rowTop: panel.y + rowsCard.y + y
                                            readonly property bool near: !bloodColumn.culls
                                                                         || (rowTop + height >= bloodColumn.viewTop && rowTop <= bloodColumn.viewBottom)
                                            width: rows.width
                                            height: markerRow.y + markerRow.implicitHeight
                                            Rectangle {
                                                parent: rowHolder.near ? rowHolder : null
                                                visible: rowHolder.index > 0
                                                x: 20
                                                width: rowHolder.width - 40
                                                height: 1
                                                color: PageKit.white(0.1)
                                                opacity: 0.6
                                            }
                                            // Away from the view the row leaves the window (keeping
                                            // its size): showing or hiding the part then leaves the
                                            // scene graph fewer nodes to go through.
                                            MarkerRow {
                                                id: markerRow
                                                parent: rowHolder.near ? rowHolder : null
                                                y: rowHolder.index > 0 ? 1 : 0
                                                width: rowHolder.width
                                                height: implicitHeight
                                                marker: rowHolder.modelData
                                                expanded: root.expanded === rowHolder.modelData.key
                                                // Read only while open: the notes of every row aren't
                                                // looked at for each change of the model's notes.
                                                notes: expanded && root.health ? root.health.markerNotes[rowHolder.modelData.key] : undefined
                                                history: expanded ? root.markerHistory(rowHolder.modelData.key) : []
                                                onToggled: { root.forgetReveal(); root.setExpanded(expanded ? "" : rowHolder.modelData.key) }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Column {
                        id: reportsColumn
                        objectName: "reportsSection"
                        visible: (root.blood.reports || []).length > 0
                        width: parent.width
                        spacing: 14
                        SectionTitle {
                            width: parent.width
                            title: "Reports"
                            detail: (root.blood.reports || []).length + " on this computer"
                            symbol: "doc.text.fill"
                            tint: HealthKit.accent
                        }
                        HealthCard {
                            id: reportsCard
                            width: parent.width
                            height: reportRows.implicitHeight
                            dark: true
                            radius: 22
                            padding: 0
                            Column {
                                id: reportRows
                                width: parent.width
                                Repeater {
                                    model: root.blood.reports || []
                                    delegate: Item {
                                        id: report
                                        required property var modelData
                                        required property int index
                                        objectName: "report_" + index
                                        // Drawn only near the view, as the marker rows.
                                        readonly property real rowTop: reportsColumn.y + reportsCard.y + y
                                        readonly property bool near: !bloodColumn.culls
                                                                     || (rowTop + height >= bloodColumn.viewTop && rowTop <= bloodColumn.viewBottom)
                                        width: reportRows.width
                                        height: 60
                                        Rectangle {
                                            visible: report.index > 0 && report.near
                                            x: 20
                                            width: parent.width - 40
                                            height: 1
                                            color: PageKit.white(0.1)
                                            opacity: 0.6
                                        }
                                        RowLayout {
                                            visible: report.near
                                            x: 20
                                            width: parent.width - 40
                                            anchors.verticalCenter: parent.verticalCenter
                                            spacing: 14
                                            Rectangle {
                                                Layout.preferredWidth: 36
                                                Layout.preferredHeight: 36
                                                radius: 10
                                                color: Theme.alpha(HealthKit.accent, 0.14)
                                                Symbol { anchors.centerIn: parent; name: "doc.text.fill"; size: 15; color: HealthKit.accent }
                                            }
                                            Column {
                                                Layout.fillWidth: true
                                                spacing: 2
                                                Text { textFormat: Text.PlainText; text: report.modelData.date; font.pixelSize: 14; font.weight: Font.DemiBold; color: HealthKit.text }
                                                Text {
                                                    width: parent.width
                                                    elide: Text.ElideRight
                                                    CutTip {}
                                                    textFormat: Text.PlainText
                                                    text: report.modelData.detail
                                                    font.pixelSize: 12
                                                    color: HealthKit.secondaryText
                                                }
                                            }
                                            // Both only for a report whose file is still on disk.
                                            GraphiteButton {
                                                objectName: "openReport"
                                                visible: report.modelData.onDisk === true && report.modelData.canOpen === true
                                                text: "Open"
                                                controlSize: Graphite.Small
                                                cornerRadius: 7
                                                onClicked: Qt.openUrlExternally(report.modelData.url)
                                            }
                                            // Removes the values at once, the file stays; the notice at
                                            // the foot of the view offers them back.
                                            GraphiteButton {
                                                id: removeButton
                                                objectName: "removeReport"
                                                visible: report.modelData.onDisk === true
                                                enabled: root.health !== null && !root.health.removing
                                                symbol: "trash"
                                                destructive: true
                                                controlSize: Graphite.Small
                                                cornerRadius: 7
                                                rightPadding: look.horizontalPadding - 5
                                                Accessible.name: "Remove this report's values"
                                                PlainToolTip {
                                                    visible: removeButton.hovered
                                                    delay: 600
                                                    text: "Remove this report's values"
                                                }
                                                onClicked: root.health.removeReport(report.modelData.key)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Arrive {
        objectName: "insightsSection"
        index: 2
        shown: root.shown
        visible: root.insights !== null && root.part === "today" && !root.firstRun
        width: parent ? parent.width : 0
        height: visible && insightsLoader.item ? insightsLoader.item.implicitHeight : 0
        // Made between frames after the page's first one, as the bento.
        Loader {
            id: insightsLoader
            width: parent.width
            asynchronous: true
            sourceComponent: Component {
                InsightsSection {
                    insights: root.insights
                    monthReview: root.monthReview !== undefined ? root.monthReview : null
                    shown: root.shown && insightsLoader.visible
                }
            }
        }
    }

    Arrive {
        objectName: "followUpsSection"
        index: 3
        shown: root.shown
        visible: root.followUpsOn && root.part === "body" && !root.firstRun
        width: parent ? parent.width : 0
        height: visible ? (followUpsPart.item ? followUpsPart.item.height : root.height) : 0
        PartWait { waiting: followUpsPart.waiting }
        PartLoader {
            id: followUpsPart
            width: parent.width
            showing: root.followUpsOn && root.part === "body" && !root.firstRun
            rest: vitalsPart.settled && root.restGoes
            onLoaded: root.partMade()
            sourceComponent: Component {
                HealthCard {
                    id: followCard
                    height: followUpsView.implicitHeight + 2 * padding
                    dark: true
                    radius: 22
                    padding: 22
                    FollowUpsCard {
                        id: followUpsView
                        width: parent.width
                        model: root.followUps
                    }
                }
            }
        }
    }

    // Body & habits below the follow-ups: the title; the quick log beside the weight card (with
    // its readings, unless the profile hides weight) over the supplements card; the cycle card;
    // the blood pressure and glucose cards side by side, each only with its readings.
    Arrive {
        objectName: "bodySection"
        index: 3
        shown: root.shown
        visible: (root.bodyHabits !== null || root.hasBody) && root.part === "body" && !root.firstRun
        width: parent ? parent.width : 0
        height: visible ? (bodyPart.item ? bodyPart.item.implicitHeight : root.height) : 0
        PartWait { waiting: bodyPart.waiting }
        Connections {
            target: root.health
            ignoreUnknownSignals: true
            function onChanged() { if (root.bodyHabits) root.bodyHabits.reload() }
        }
        PartLoader {
            id: bodyPart
            width: parent.width
            showing: (root.bodyHabits !== null || root.hasBody) && root.part === "body" && !root.firstRun
            rest: followUpsPart.settled && root.restGoes
            onLoaded: root.partMade()
            sourceComponent: Component {
                ColumnLayout {
                    id: bodyColumn
                    spacing: 14
                    SectionTitle {
                        objectName: "bodyTitle"
                        Layout.fillWidth: true
                        title: "Body & habits"
                        detail: "Weigh-ins, pressure and glucose from Apple Health \u00B7 what you note in a tap"
                        symbol: "figure.stand"
                        tint: Theme.teal
                    }
                    Notice {
                        objectName: "bodyProblem"
                        visible: root.bodyHabits !== null && root.bodyHabits.problem.length > 0
                        Layout.fillWidth: true
                        dark: true
                        text: root.bodyHabits ? root.bodyHabits.problem : ""
                        symbol: "exclamationmark.triangle.fill"
                    }
                    RowLayout {
                        visible: root.bodyHabits !== null
                        Layout.fillWidth: true
                        spacing: 16
                        QuickLogCard {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.fillHeight: true
                            Layout.alignment: Qt.AlignTop
                            habits: root.bodyHabits
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            spacing: 16
                            WeightCard {
                                visible: root.bodyHabits !== null && root.bodyHabits.weight.latest !== undefined
                                Layout.fillWidth: true
                                habits: root.bodyHabits
                            }
                            SupplementsCard {
                                Layout.fillWidth: true
                                habits: root.bodyHabits
                            }
                        }
                    }
                    CycleCard {
                        visible: root.bodyHeld.cycle !== undefined
                        Layout.fillWidth: true
                        cycle: root.bodyHeld.cycle || ({})
                    }
                    RowLayout {
                        readonly property var pressure: root.bodyHabits ? root.bodyHabits.pressure : ({})
                        visible: pressure.average !== undefined || root.bodyHeld.glucose !== undefined
                        Layout.fillWidth: true
                        spacing: 16
                        PressureCard {
                            visible: parent.pressure.average !== undefined
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.fillHeight: true
                            pressure: parent.pressure
                        }
                        GlucoseCard {
                            visible: root.bodyHeld.glucose !== undefined
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.fillHeight: true
                            health: root.health
                            glucose: root.bodyHeld.glucose || ({})
                        }
                    }
                }
            }
        }
    }

    // Food: today's meals against the goals, the week's calories, the meal tiles.
    Arrive {
        objectName: "foodPart"
        index: 1
        shown: root.shown
        visible: root.hasFood && (root.part === "food" || root.firstRun)
        width: parent ? parent.width : 0
        height: visible ? (foodLoader.item ? foodLoader.item.implicitHeight : root.height) : 0
        PartWait { waiting: foodLoader.waiting }
        PartLoader {
            id: foodLoader
            width: parent.width
            showing: root.hasFood && (root.part === "food" || root.firstRun)
            rest: bodyPart.settled && root.restGoes
            onLoaded: root.partMade()
            sourceComponent: Component {
                FoodSection {
                    id: foodSection
                    health: root.health
                    food: root.foodHeld
                    shown: root.shown && (root.part === "food" || root.firstRun)
                    add: root.drops !== null ? function() { root.drops.pickMealPhotos(Window.window) } : null
                }
            }
        }
    }

    // Training: the week's numbers, the load and what it shows, the recent sessions (a row opens
    // its detail) and the strength log.
    Arrive {
        objectName: "trainingPart"
        index: 1
        shown: root.shown
        visible: root.hasTraining && (root.part === "training" || root.firstRun)
        width: parent ? parent.width : 0
        height: visible ? (trainingLoader.item ? trainingLoader.item.implicitHeight : root.height) : 0
        PartWait { waiting: trainingLoader.waiting }
        PartLoader {
            id: trainingLoader
            width: parent.width
            showing: root.hasTraining && (root.part === "training" || root.firstRun)
            rest: foodLoader.settled && root.restGoes
            onLoaded: root.partMade()
            sourceComponent: Component {
                TrainingSection {
                    id: trainingSection
                    health: root.health
                    training: root.trainingHeld
                    strength: root.strengthHeld
                    plan: root.trainingPlan
                    showsTitle: true
                    shown: root.shown && (root.part === "training" || root.firstRun)
                }
            }
        }
    }

    // The foot of every part and of the first-run content.
    Item {
        objectName: "privacyNote"
        visible: root.loaded
        width: parent ? parent.width : 0
        height: visible ? privacyText.implicitHeight + 6 : 0
        Symbol {
            id: privacyLock
            x: Math.max(0, (parent.width - privacyText.width) / 2) - width - 7
            y: 6 + privacyText.baselineOffset - height + 2
            name: "lock.fill"
            size: 12
            color: PageKit.white(0.45)
        }
        SizedText {
            id: privacyText
            objectName: "privacyText"
            y: 6
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width - 2 * (privacyLock.width + 7))
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Stays on this computer. Values and ranges are the ones printed on your reports. This isn't medical advice: ask a doctor about anything outside the range."
            size: 11.5
            color: PageKit.white(0.45)
        }
    }

    // Room under the foot while the removal's notice floats there, so nothing stays under it.
    Item {
        objectName: "removalRoom"
        visible: removalCard.visible
        width: 1
        height: visible ? removalCard.height + removalCard.anchors.bottomMargin - 24 : 0
    }

    // A blood test or a meal that landed brings its part up (not on the page's first showing:
    // the counters only grow after it).
    // The counters as the page first saw them (no binding: a handler would see them moved already).
    property int mealsSeen: 0
    property int bloodSeen: 0
    Connections {
        target: root.health
        function onLandedChanged() {
            if (!root.health) return
            if (root.health.mealLanded !== root.mealsSeen) {
                root.mealsSeen = root.health.mealLanded
                root.asked = "food"
                root.forgetReveal()
                root.setPart("food")
            }
            if (root.health.landed !== root.bloodSeen) {
                root.bloodSeen = root.health.landed
                root.asked = "blood"
                root.forgetReveal()
                root.setPart("blood")
            }
            root.keepPart()
        }
    }

    // Where the desktop's chooser doesn't answer (each dialog made the first time it is needed).
    Loader {
        id: fallbackDialog
        active: false
        function open() { active = true; item.open() }
        sourceComponent: Component {
            Item {
                function open() { dialog.open() }
                FileDialog {
                    id: dialog
                    objectName: "bloodTestDialog"
                    title: "Add blood test"
                    fileMode: FileDialog.OpenFiles
                    nameFilters: ["Blood test reports (*.pdf *.jpg *.jpeg *.png *.heic *.heif *.tif *.tiff *.gif *.webp)"]
                    onAccepted: if (root.drops) root.drops.addFiles(selectedFiles)
                }
            }
        }
    }
    // "For my doctor" without the desktop's chooser: the toolkit's save dialog, PDF only, in
    // Documents with the summary's name; Cancel writes nothing.
    Loader {
        id: doctorDialog
        objectName: "doctorDialogLoader"
        active: false
        property string name
        property url folder
        function open(name, folder) {
            doctorDialog.name = name
            doctorDialog.folder = folder
            active = true
            item.open()
        }
        sourceComponent: Component {
            Item {
                function open() { dialog.open() }
                FileDialog {
                    id: dialog
                    objectName: "doctorDialog"
                    title: "Save the summary for your doctor"
                    fileMode: FileDialog.SaveFile
                    acceptLabel: "Save"
                    nameFilters: ["PDF (*.pdf)"]
                    defaultSuffix: "pdf"
                    currentFolder: doctorDialog.folder
                    selectedFile: doctorDialog.folder.toString().length > 0
                                  ? doctorDialog.folder + "/" + encodeURIComponent(doctorDialog.name) : ""
                    onAccepted: if (root.health) root.health.saveDoctorSummaryTo(selectedFile)
                }
            }
        }
    }
    Connections {
        target: root.health
        ignoreUnknownSignals: true
        function onDoctorPickerUnavailable(name, folder) { doctorDialog.open(name, folder) }
    }
    Connections {
        target: root.drops
        ignoreUnknownSignals: true
        function onPickerUnavailable() { fallbackDialog.open() }
        function onMealPickerUnavailable() { mealDialog.open() }
        function onExportPickerUnavailable() { exportDialog.open() }
    }
    Loader {
        id: exportDialog
        active: false
        function open() { active = true; item.open() }
        sourceComponent: Component {
            Item {
                function open() { dialog.open() }
                FileDialog {
                    id: dialog
                    objectName: "exportDialog"
                    title: "Import Apple Health"
                    fileMode: FileDialog.OpenFiles
                    nameFilters: ["Health exports (*.zip *.ZIP *.xml *.XML)"]
                    onAccepted: if (root.drops) root.drops.addExports(selectedFiles)
                }
            }
        }
    }
    Loader {
        id: mealDialog
        active: false
        function open() { active = true; item.open() }
        sourceComponent: Component {
            Item {
                function open() { dialog.open() }
                FileDialog {
                    id: dialog
                    objectName: "mealPhotoDialog"
                    title: "Add meal"
                    fileMode: FileDialog.OpenFiles
                    nameFilters: ["Meal photos (*.jpg *.jpeg *.png *.heic)"]
                    onAccepted: if (root.drops) root.drops.addMealPhotos(selectedFiles)
                }
            }
        }
    }

    // A failure the user must answer (the doctor's summary that wasn't written), in a modal alert
    // with OK; closing it any way clears it.
    Dialog {
        id: healthAlert
        objectName: "healthAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, parent ? parent.width - 40 : 420)
        function follow() { if (root.health && root.health.alert.length > 0) open() }
        Component.onCompleted: follow()
        Connections {
            target: root.health
            ignoreUnknownSignals: true
            function onAlertChanged() { healthAlert.follow() }
        }
        Label {
            objectName: "healthAlertText"
            width: healthAlert.availableWidth
            text: root.health ? root.health.alert : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "healthAlertOk"
                text: "OK"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onClosed: if (root.health) root.health.dismissAlert()
    }

    // A drop anywhere on the page (over the whole page, not in its column).
    FileDrop {
        id: fileDrop
        objectName: "healthFileDrop"
        parent: root
        anchors.fill: parent
        z: 5
        perform: paths => root.drops !== null && root.drops.drop(paths) > 0
    }
    HealthDropOverlay {
        objectName: "healthDropOverlay"
        parent: root
        anchors.fill: parent
        z: 6
        reading: root.health ? root.health.reading : ({})
        dropping: fileDrop.targeted
    }
}
