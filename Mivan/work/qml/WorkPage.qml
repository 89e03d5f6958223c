import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Work

// The dashboard's work page, from the work page model, in five parts picked on the bar under the
// header (the page opens on Today and keeps the part picked while it lives): Today (the next
// move, the time card and the rest of the queue), Agents (the coding agents running now, their
// lanes today, the finished runs, Claude's limits and the start of an agent), Code (GitHub's pull
// requests and issues), Focus (the week from the screen memory, then the projects with their git
// state and dev servers) and Connectors (what is read on this computer and the switch of
// Claude's limits). Each card shows only with something in it. Names, folders, commit subjects
// and what an agent said come from outside: plain text. Stopping an agent or a server asks first.
// The blocks arrive one after another the first time the page is seen: the header, the bar, then
// the part's blocks (the Focus part's projects last).
SectionScroll {
    id: root

    property var work: null // WorkPage
    property string focusKey: ""
    // The blocks stand in place from the first frame, with no entrance, under Design.still and
    // under the desktop's reduced motion.
    readonly property bool settled: Design.still || Appearance.reduceMotion
    // What each working agent's terminal line has typed out already, by pid: a card made again
    // (its list rebuilt) shows those words whole instead of typing them anew.
    readonly property var typedWords: ({})
    // What the confirmation dialog would do: {title, detail, button}.
    property var asking: null

    readonly property var next: work ? work.nextMove : ({})
    readonly property bool hasNext: next && next.id !== undefined
    // The part shown: "today", "agents", "code", "focus" or "connectors".
    property string part: "today"
    // The kind the decisions are narrowed to ("" for all), kept while the page lives.
    property string filter: ""
    readonly property var parts: {
        if (!work) return []
        const queued = work.queue.length + (hasNext ? 1 : 0)
        const agents = work.agents
        const waiting = agents.filter(a => !a.working).length
        const code = work.code
        const review = code && code.state === "feed" && code.counts ? code.counts.review : 0
        return [
            { value: "today", title: queued > 0 ? "Today " + queued : "Today" },
            { value: "agents", title: waiting > 0 ? "Agents · " + waiting + " waiting" : agents.length > 0 ? "Agents " + agents.length : "Agents" },
            { value: "code", title: review > 0 ? "Code · " + review + " to review" : "Code" },
            { value: "focus", title: "Focus" },
            { value: "connectors", title: "Connectors" }
        ]
    }

    function askStopAgent(pid) {
        if (!root.work) return
        const plan = root.work.askStopAgent(pid)
        root.asking = plan && plan.title ? plan : null
    }
    function askStopServer(pid) {
        if (!root.work) return
        const plan = root.work.askStopServer(pid)
        root.asking = plan && plan.title ? plan : null
    }
    // Starting Claude Code runs a program that runs code: it asks first, with the folder and task.
    function askStartAgent(path, task) {
        if (!root.work) return
        const plan = root.work.askStartAgent(path, task)
        root.asking = plan && plan.title ? plan : null
    }
    // Turning on Claude's limits writes into Claude Code's settings: it asks first.
    function askLimits(from) {
        if (!root.work) return
        const plan = root.work.askLimits(from)
        root.asking = plan && plan.title ? plan : null
    }

    component Words: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        CutTip {}
    }
    // Words at a size between whole pixels.
    component HalfWords: SizedText {
        wrapMode: Text.Wrap
    }

    // A cell of the "On this computer" card: a tile with the source's symbol, green when it was
    // found (or the limits are on) and dim when not, its title over its detail, and at its right
    // what it found or a switch (the cell's children).
    component SourceCell: Item {
        id: cell
        property string symbol
        property bool on: false
        property string title
        property string detail
        property string detailName: "sourceDetail"
        default property alias trailing: cellTrailing.data
        readonly property color tint: on ? Graphite.good : PageKit.white(0.4)
        implicitHeight: 50
        Accessible.role: Accessible.ListItem
        Accessible.name: title + " on this computer, " + detail
        Rectangle {
            id: cellTile
            width: 36; height: 36; radius: 11
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.alpha(cell.tint, 0.12)
            Symbol { anchors.centerIn: parent; name: cell.symbol; size: 14; font.weight: Font.Medium; color: cell.tint }
        }
        Column {
            x: cellTile.width + 12
            width: Math.max(0, cellTrailing.x - x - 8)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            SizedText { objectName: "sourceTitle"; width: parent.width; text: cell.title; Accessible.ignored: true; color: PageKit.white(0.95); size: 14.5; font.weight: Font.Medium; elide: Text.ElideRight }
            SizedText { objectName: cell.detailName; width: parent.width; text: cell.detail; Accessible.ignored: true; color: PageKit.white(0.4); size: 12.5; elide: Text.ElideRight }
        }
        Item {
            id: cellTrailing
            x: cell.width - width
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    // The agents and the project tiles stand still under the pointer and while a confirmation
    // is open, so a click lands where it was aimed.
    RowHold { id: rowHold; active: agentsHover.hovered || tilesHover.hovered || root.asking !== null }
    Binding {
        target: root.work
        when: root.work !== null
        property: "holdOrder"
        value: rowHold.holding
    }

    onOnScreenChanged: if (work) work.onScreen = onScreen
    Component.onCompleted: if (work) work.onScreen = onScreen
    Component.onDestruction: if (work) work.onScreen = false

    WorkArrive {
        index: 0
        shown: root.shown
        settled: root.settled
        PageHeader {
            objectName: "workHeader"
            width: parent ? parent.width : 0
            eyebrow: "Work"
            title: "Work"
            art: "work"
            artHeight: 150
            // Work handed to the assistant: each item opens the panel on a fresh chat with the request.
            HeaderAction {
                id: askButton
                objectName: "askButton"
                visible: root.work !== null && root.work.loaded && root.work.canAsk
                text: "Ask about work"
                symbol: "bubble.left.and.text.bubble.right"
                Accessible.role: Accessible.ButtonMenu
                ToolTip.visible: hovered
                ToolTip.text: "Asks your AI, with what's on this page"
                onClicked: askMenu.popup(askButton, 0, askButton.height + 4)
                DarkMenu {
                    id: askMenu
                    objectName: "askMenu"
                    PlainMenuItem {
                        objectName: "askPlanItem"
                        text: "Plan the rest of my day"
                        onTriggered: root.work.askPlan()
                    }
                    PlainMenuItem {
                        objectName: "askStatusItem"
                        text: "Write my status update"
                        onTriggered: root.work.askStatus()
                    }
                    PlainMenuItem {
                        objectName: "askBlockingItem"
                        text: "What's blocking me?"
                        onTriggered: root.work.askBlocking()
                    }
                    // Only with a meeting still to come.
                    Instantiator {
                        model: root.work ? root.work.prepareFor : []
                        onObjectAdded: (index, object) => askMenu.insertItem(3 + index, object)
                        onObjectRemoved: (index, object) => askMenu.removeItem(object)
                        delegate: MenuItem {
                            id: prepareItem
                            required property var modelData
                            objectName: "askPrepareItem"
                            text: "Prepare me for " + modelData.title
                            // The meeting's title comes from outside: plain text.
                            contentItem: Text {
                                text: prepareItem.text
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: prepareItem.font
                                color: prepareItem.palette.windowText
                                verticalAlignment: Text.AlignVCenter
                            }
                            Accessible.name: "Prepare me for " + modelData.title + " at " + modelData.time
                            onTriggered: root.work.askPrepare(modelData.id)
                        }
                    }
                }
            }
            // From the recap hour on: the day's recap.
            HeaderAction {
                objectName: "recapButton"
                visible: root.work !== null && root.work.late
                prominent: true
                text: "Your recap"
                ToolTip.visible: hovered
                ToolTip.text: "Where the day went, what's still open, and where to start tomorrow"
                onClicked: root.work.openRecap()
            }
        }
    }

    WorkArrive {
        index: 1
        shown: root.shown
        settled: root.settled
        Item {
            width: parent ? parent.width : 0
            height: partBar.implicitHeight
            FloatingBar {
                id: partBar
                objectName: "workPartBar"
                anchors.horizontalCenter: parent.horizontalCenter
                items: root.parts
                Binding on selection { value: root.part }
                onActivated: value => root.part = value
            }
        }
    }

    // Today's first row: the next move beside the time card, which takes a third of the page
    // (300 to 430 wide); the two stacked, the next move first, where the page is too narrow for
    // the next move beside it. Side by side both are as tall as the taller; a card alone takes
    // the whole width.
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "today" && (todayRow.nextShown || todayRow.timeShown)
        Item {
            id: todayRow
            objectName: "todayRow"
            width: parent ? parent.width : 0
            readonly property bool nextShown: root.work !== null && root.work.loaded
            readonly property bool timeShown: root.work !== null && root.work.loaded && timeCard.time.shown === true
            readonly property real timeWidth: Math.max(300, Math.min(430, (Math.min(root.width, 1260) - 96) / 3))
            readonly property bool sideBySide: nextShown && timeShown && width - timeWidth - 16 >= 440
            height: sideBySide ? Math.max(nextCard.implicitHeight, timeCard.implicitHeight)
                               : (nextShown ? nextCard.implicitHeight : 0) + (nextShown && timeShown ? 16 : 0) +
                                 (timeShown ? timeCard.implicitHeight : 0)

            // The next move: one item big, with its reason, what its agent said last and its
            // buttons; with nothing in the queue, "All clear", what was done today and the day's
            // deep-work slot to keep.
            PageCard {
                id: nextCard
                objectName: "nextMoveCard"
                radius: 26
                padding: 28
                width: todayRow.sideBySide ? todayRow.width - todayRow.timeWidth - 16 : todayRow.width
                height: todayRow.sideBySide ? todayRow.height : implicitHeight
                visible: todayRow.nextShown
                readonly property var clear: root.work ? root.work.allClear : ({})
                // Another item shown (a skip, a done, a new first) or the queue emptying or
                // filling: the card's content springs back in, critically damped, unless motion
                // is off: after "Skip" with a response of 0.25 s, else 0.3 s.
                readonly property string shownId: root.work && root.work.loaded ? (root.hasNext ? root.next.id : "clear") : ""
                readonly property bool easing: nextSwap.running
                readonly property real swapResponse: nextSwap.response
                property real nextResponse: 0.3
                onShownIdChanged: {
                    if (root.settled || shownId.length === 0)
                        return
                    nextSwap.stop()
                    nextSwap.response = nextResponse
                    nextContent.opacity = 0.35
                    nextSwap.start()
                }
                WorkSpring {
                    id: nextSwap
                    target: nextContent
                    property: "opacity"
                    to: 1
                    response: 0.3
                }
                Column {
                    id: nextContent
                    width: nextCard.width - 2 * nextCard.padding
                    spacing: 20
                    Item {
                        width: parent.width
                        height: nextHeading.implicitHeight
                        SectionDot {
                            id: nextHeading
                            objectName: "nextHeading"
                            anchors.verticalCenter: parent.verticalCenter
                            title: "Next move"
                            tint: Graphite.accent
                        }
                        Words {
                            id: nextPosition
                            objectName: "nextPosition"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text.length > 0
                            // The shown place and the count count up to their new values; the
                            // first ones stand at once.
                            readonly property int place: root.hasNext ? root.next.index + 1 : 0
                            readonly property int count: root.hasNext ? root.next.count : 0
                            property int shownPlace: 0
                            property int shownCount: 0
                            function follow(animation, from, to) {
                                animation.stop()
                                if (from === 0 || to === 0 || root.settled)
                                    return false
                                animation.from = from
                                animation.to = to
                                animation.start()
                                return true
                            }
                            onPlaceChanged: if (!follow(placeCounting, shownPlace, place)) shownPlace = place
                            onCountChanged: if (!follow(countCounting, shownCount, count)) shownCount = count
                            Component.onCompleted: { shownPlace = place; shownCount = count }
                            NumberAnimation { id: placeCounting; target: nextPosition; property: "shownPlace"; duration: 250; easing.type: Easing.OutCubic }
                            NumberAnimation { id: countCounting; target: nextPosition; property: "shownCount"; duration: 250; easing.type: Easing.OutCubic }
                            text: count >= 2 ? shownPlace + " of " + shownCount : ""
                            Accessible.name: root.hasNext ? root.next.position : ""
                            color: Graphite.textMuted
                            font.pixelSize: 12
                            wrapMode: Text.NoWrap
                        }
                    }
                    // The item.
                    Row {
                        visible: root.hasNext
                        width: parent.width
                        spacing: 24
                        Item {
                            width: 128; height: 128
                            anchors.verticalCenter: parent.verticalCenter
                            WorkObject {
                                objectName: "nextObject"
                                visible: root.hasNext && root.next.agentKind.length === 0
                                size: 128
                                symbol: root.hasNext ? root.next.objectSymbol : ""
                                section: root.hasNext ? root.next.objectSection : ""
                                tint: root.hasNext ? root.next.objectTint : ""
                            }
                            AgentIcon {
                                objectName: "nextAgentIcon"
                                visible: root.hasNext && root.next.agentKind.length > 0
                                anchors.centerIn: parent
                                kind: root.hasNext ? root.next.agentKind : ""
                                state: "waiting"
                                size: 96
                                moving: root.onScreen && root.part === "today"
                            }
                        }
                        Column {
                            width: parent.width - 128 - 24
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            Words {
                                objectName: "nextTitle"
                                width: parent.width
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                text: root.hasNext ? root.next.title : ""
                                color: Graphite.text
                                font.pixelSize: 34
                                font.weight: Font.Medium
                                font.letterSpacing: -0.8
                            }
                            // The reason, and 8 below it the buttons.
                            Column {
                                width: parent.width
                                spacing: 8
                                SizedText {
                                    objectName: "nextWhy"
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    text: root.hasNext ? root.next.reason : ""
                                    color: root.hasNext && root.next.hot ? Graphite.warn : Graphite.textTertiary
                                    size: 13.5
                                }
                                Row {
                                    objectName: "nextButtons"
                                    spacing: 8
                                    GraphiteButton {
                                        objectName: "nextAction"
                                        prominent: true
                                        controlSize: Graphite.Large
                                        text: root.hasNext ? root.next.action : ""
                                        onClicked: root.work.act(root.next.id)
                                    }
                                    GraphiteButton {
                                        objectName: "nextDone"
                                        visible: root.hasNext && root.next.canFinish
                                        controlSize: Graphite.Large
                                        text: "Done"
                                        onClicked: root.work.done(root.next.id)
                                    }
                                    GraphiteButton {
                                        objectName: "nextSkip"
                                        visible: root.hasNext && root.next.count > 1
                                        controlSize: Graphite.Large
                                        text: "Skip"
                                        onClicked: {
                                            nextCard.nextResponse = 0.25
                                            root.work.skip()
                                            nextCard.nextResponse = 0.3
                                        }
                                    }
                                    WorkItemMenu {
                                        anchors.verticalCenter: parent.verticalCenter
                                        work: root.work
                                        row: root.hasNext ? root.next : ({})
                                        onAsking: plan => root.asking = plan && plan.title ? plan : null
                                    }
                                }
                            }
                        }
                    }
                    AgentBubble {
                        objectName: "nextQuote"
                        visible: root.hasNext && root.next.agentKind.length > 0 && root.next.quote.length > 0
                        width: Math.min(parent.width, 620)
                        text: root.hasNext ? root.next.quote : ""
                    }
                    // Nothing waits.
                    Row {
                        visible: root.work !== null && root.work.loaded && !root.hasNext
                        width: parent.width
                        spacing: 24
                        Column {
                            width: parent.width - 150 - 24
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            Words { objectName: "allClearTitle"; text: "All clear"; color: Graphite.text; font.pixelSize: 34; font.weight: Font.Medium; font.letterSpacing: -0.8 }
                            SizedText { objectName: "allClearLine"; width: parent.width; wrapMode: Text.Wrap; text: nextCard.clear.line || ""; color: Graphite.textTertiary; size: 13.5 }
                            // The day's deep-work slot, and 8 below it its button.
                            Column {
                                visible: (nextCard.clear.deep || "").length > 0
                                width: parent.width
                                spacing: 8
                                Words { objectName: "allClearDeep"; width: parent.width; text: nextCard.clear.deep || ""; color: Graphite.textMuted; font.pixelSize: 13 }
                                GraphiteButton {
                                    objectName: "keepDeepButton"
                                    visible: (nextCard.clear.deep || "").length > 0 && nextCard.clear.canKeep === true
                                    prominent: true
                                    controlSize: Graphite.Large
                                    enabled: nextCard.clear.kept !== true
                                    text: nextCard.clear.kept ? "Kept in your calendar" : "Keep this time for it"
                                    onClicked: root.work.keepDeep()
                                }
                            }
                        }
                        Item {
                            width: 150; height: 150
                            // A glow 180 across from its centre, lilac to amber to clear.
                            Shape {
                                id: clearGlow
                                objectName: "allClearGlow"
                                anchors.centerIn: parent
                                width: 180; height: 180
                                ShapePath {
                                    strokeWidth: -1
                                    fillGradient: RadialGradient {
                                        centerX: 90; centerY: 90; centerRadius: 90
                                        focalX: 90; focalY: 90
                                        GradientStop { position: 0; color: Theme.alpha(Graphite.accentSoft, 0.55) }
                                        GradientStop { position: 0.5; color: Theme.alpha(Graphite.amber, 0.12) }
                                        GradientStop { position: 1; color: "transparent" }
                                    }
                                    startX: 0; startY: 90
                                    PathArc { x: 180; y: 90; radiusX: 90; radiusY: 90 }
                                    PathArc { x: 0; y: 90; radiusX: 90; radiusY: 90 }
                                }
                            }
                            MivelMark { anchors.centerIn: parent; size: 84 }
                        }
                    }
                    SizedText {
                        objectName: "nextFooter"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "Ranked by who's waiting and for how long, what's due, and what's about to start"
                        color: Graphite.textMuted
                        size: 11.5
                    }
                }
            }

            // The time left today: the free time, the planned slots and Keep, which puts one in the
            // calendar with a reminder (Undo takes it out again).
            PageCard {
                id: timeCard
                objectName: "timeCard"
                radius: 22
                padding: 24
                x: todayRow.sideBySide ? todayRow.width - width : 0
                y: todayRow.sideBySide || !todayRow.nextShown ? 0 : nextCard.implicitHeight + 16
                width: todayRow.sideBySide ? todayRow.timeWidth : todayRow.width
                height: todayRow.sideBySide ? todayRow.height : implicitHeight
                readonly property var time: root.work ? root.work.time : ({})
                visible: todayRow.timeShown
                Column {
                    width: timeCard.width - 2 * timeCard.padding
                    spacing: 16
                    // The status at the title's right, or under it where the card is too narrow.
                    Item {
                        width: parent.width
                        readonly property bool fits: timeTitle.implicitWidth + 12 + timeStatus.implicitWidth <= width
                        height: fits ? timeTitle.implicitHeight : timeTitle.implicitHeight + 2 + timeStatus.implicitHeight
                        WorkTitle { id: timeTitle; text: "Your time today" }
                        SizedText {
                            id: timeStatus
                            objectName: "timeStatus"
                            x: parent.fits ? parent.width - width : 0
                            y: parent.fits ? timeTitle.baselineOffset - baselineOffset : timeTitle.implicitHeight + 2
                            text: timeCard.time.status || ""
                            color: Graphite.textMuted
                            size: 12.5
                        }
                    }
                    // The day as the sun's path, then from 8 to 8; dimmed while the calendar can't be read.
                    SunArc {
                        objectName: "sunArc"
                        width: parent.width
                        height: implicitHeight
                        opacity: timeCard.time.readable === true ? 1 : 0.35
                        events: timeCard.time.sunEvents || []
                        now: timeCard.time.now || 0
                        dayStart: timeCard.time.dayStart || 0
                    }
                    DayStrip {
                        objectName: "dayStrip"
                        width: parent.width
                        height: 76
                        opacity: timeCard.time.readable === true ? 1 : 0.35
                        strip: root.work ? root.work.strip : ({})
                    }
                    Column {
                        objectName: "calendarNeeded"
                        visible: timeCard.time.readable === false
                        width: parent.width
                        spacing: 12
                        Words {
                            width: parent.width
                            text: "Mivel needs your calendar to see your meetings and plan your free time"
                            color: Graphite.textTertiary
                            font.pixelSize: 13
                        }
                        GraphiteButton {
                            objectName: "allowCalendarButton"
                            prominent: true
                            text: "Allow calendar access"
                            onClicked: root.work.allowCalendar()
                        }
                    }
                    Column {
                        width: parent.width
                        Repeater {
                            objectName: "slotRows"
                            model: timeCard.time.rows || []
                            Item {
                                id: slotRow
                                required property var modelData
                                objectName: "slotRow"
                                width: timeCard.width - 2 * timeCard.padding
                                height: Math.max(44, slotTexts.implicitHeight + 16)
                                Rectangle { width: parent.width; height: 1; color: PageKit.white(0.06) }
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 12
                                    SizedText { objectName: "slotTime"; width: 56; anchors.verticalCenter: parent.verticalCenter; text: slotRow.modelData.time; color: Graphite.textTertiary; size: 12.5 }
                                    Rectangle {
                                        width: 3; height: 28; radius: 2
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: Theme.alpha(Qt.color(slotRow.modelData.tint), slotRow.modelData.free ? 0.5 : 1)
                                    }
                                    Column {
                                        id: slotTexts
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 2
                                        // What the time, the bar and the buttons leave (the texts elide).
                                        width: Math.max(60, slotRow.width - 56 - 3 - 2 * 12 - (slotButtons.width > 0 ? slotButtons.width + 12 : 0))
                                        SizedText { objectName: "slotTitle"; width: parent.width; elide: Text.ElideRight; text: slotRow.modelData.title; color: slotRow.modelData.free ? Graphite.textTertiary : Graphite.text; size: 13.5; font.weight: Font.DemiBold }
                                        SizedText { objectName: "slotDetail"; width: parent.width; elide: Text.ElideRight; text: slotRow.modelData.detail; color: Graphite.textMuted; size: 11.5 }
                                    }
                                }
                                Row {
                                    id: slotButtons
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 8
                                    GraphiteButton {
                                        objectName: "keepButton"
                                        controlSize: Graphite.Small
                                        visible: !slotRow.modelData.free && timeCard.time.canKeep === true
                                        enabled: !slotRow.modelData.kept
                                        text: slotRow.modelData.kept ? "Kept" : "Keep"
                                        Accessible.name: (slotRow.modelData.kept ? "Kept " : "Keep ") + slotRow.modelData.title
                                        ToolTip.visible: hovered
                                        ToolTip.text: "Puts it in your calendar, with a reminder 5 minutes before. Undo takes it out."
                                        onClicked: root.work.keep(slotRow.modelData.id)
                                    }
                                    GraphiteButton {
                                        objectName: "undoKeepButton"
                                        controlSize: Graphite.Small
                                        visible: slotRow.modelData.kept === true
                                        text: "Undo"
                                        Accessible.name: "Undo keeping " + slotRow.modelData.title
                                        onClicked: root.work.undoKeep(slotRow.modelData.id)
                                    }
                                }
                            }
                        }
                    }
                    SizedText {
                        objectName: "calendarFull"
                        visible: timeCard.time.full === true
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "Your calendar is full for the rest of the day"
                        color: Graphite.textMuted
                        size: 12.5
                        topPadding: 8
                        bottomPadding: 8
                    }
                    SizedText {
                        objectName: "timeProblem"
                        visible: text.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: timeCard.time.problem || ""
                        color: Graphite.warn
                        size: 11.5
                    }
                }
            }

        }
    }

    // "Your AI today": the rings (the five-hour window or limit, the busy time or the weekly limit,
    // the waiting) around the agents running, and their figures: Claude's own once Claude Code
    // passes them on, else the estimate of the open five-hour window from this computer's logs.
    // Beside it, in the row's right third (300 wide at least), the start card; the two stacked, the
    // start card second, where "Your AI today" would get too narrow for its rings, figures and live
    // list. Side by side both are as tall as the taller; a card alone takes the whole width.
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "agents" && (agentsTopRow.todayShown || agentsTopRow.startShown)
        Item {
            id: agentsTopRow
            objectName: "agentsTopRow"
            width: parent ? parent.width : 0
            readonly property bool todayShown: root.work !== null && root.work.loaded && root.work.today.shown === true
            readonly property bool startShown: root.work !== null && root.work.loaded && root.work.canStart
            readonly property real startWidth: Math.max(300, (Math.min(root.width, 1260) - 96) / 3)
            readonly property bool sideBySide: todayShown && startShown && width - startWidth - 16 >= 720
            height: sideBySide ? Math.max(limitsCard.implicitHeight, startCard.naturalHeight)
                               : (todayShown ? limitsCard.implicitHeight : 0) + (todayShown && startShown ? 16 : 0) +
                                 (startShown ? startCard.naturalHeight : 0)
            PageCard {
                id: limitsCard
                objectName: "limitsCard"
                visible: agentsTopRow.todayShown
                width: agentsTopRow.sideBySide ? agentsTopRow.width - agentsTopRow.startWidth - 16 : agentsTopRow.width
                height: agentsTopRow.sideBySide ? agentsTopRow.height : implicitHeight
                padding: 24
                sidePadding: 26
                readonly property var today: root.work ? root.work.today : ({})
                Column {
                    width: limitsCard.width - 2 * limitsCard.sidePadding
                    spacing: 12
                    // The title, and today's cost at the makers' list prices where every model is priced.
                    Item {
                        width: parent.width
                        height: aiTodayTitle.implicitHeight
                        WorkTitle { id: aiTodayTitle; text: "Your AI today" }
                        SizedText {
                            objectName: "todayCost"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text.length > 0
                            text: limitsCard.today.cost || ""
                            color: PageKit.white(0.4); size: 13.5
                        }
                    }
                    Row {
                        spacing: 24
                        AgentRings {
                            objectName: "agentRings"
                            anchors.verticalCenter: parent.verticalCenter
                            window: limitsCard.today.window || 0
                            busy: limitsCard.today.busy || 0
                            waited: limitsCard.today.waited || 0
                            running: limitsCard.today.running || 0
                        }
                        Column {
                            id: figureColumn
                            anchors.verticalCenter: parent.verticalCenter
                            width: 210
                            spacing: 12
                            Repeater {
                                objectName: "limitRows"
                                model: limitsCard.today.figures || []
                                Row {
                                    id: limitRow
                                    required property var modelData
                                    spacing: 8
                                    Rectangle {
                                        width: 9; height: 9; radius: 4.5
                                        y: 4
                                        color: limitRow.modelData.tone === "window" ? WorkTheme.ringWindow
                                             : limitRow.modelData.tone === "waited" ? WorkTheme.ringWaited : WorkTheme.ringBusy
                                    }
                                    Column {
                                        spacing: 1
                                        SizedText { objectName: "limitLabel"; text: limitRow.modelData.label; color: PageKit.white(0.4); size: 12.5 }
                                        Words { objectName: "limitValue"; text: limitRow.modelData.value; Accessible.name: limitRow.modelData.label + ": " + limitRow.modelData.value; color: PageKit.white(0.95); font.pixelSize: 15; font.weight: Font.Medium; wrapMode: Text.NoWrap }
                                    }
                                }
                            }
                            // Under the figures: the offer of Claude's own, or the moment they are of.
                            GraphiteButton {
                                objectName: "showRealLimitsButton"
                                visible: root.work !== null && root.work.limits.canAsk === true
                                text: "Show Claude's real limits"
                                controlSize: Graphite.Small
                                ToolTip.visible: hovered
                                ToolTip.text: "The 5-hour and weekly limits as Claude counts them, the same as /usage"
                                onClicked: root.askLimits("agents")
                            }
                            SizedText {
                                objectName: "limitsCaption"
                                visible: text.length > 0
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: root.work ? root.work.limits.caption || "" : ""
                                color: PageKit.white(0.4)
                                size: 11.5
                            }
                        }
                        // The agents running (those waiting for you first), then today's finished runs.
                        Column {
                            objectName: "liveList"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, limitsCard.width - 2 * limitsCard.sidePadding - 168 - figureColumn.width - 48)
                            spacing: 8
                            Repeater {
                                objectName: "livePills"
                                model: limitsCard.today.live || []
                                LiveActivityPill {
                                    required property var modelData
                                    width: Math.min(parent.width, implicitWidth)
                                    kind: modelData.kind
                                    folder: modelData.folder
                                    state: modelData.state
                                    detail: modelData.detail
                                    moving: root.onScreen && root.part === "agents"
                                }
                            }
                        HalfWords {
                                objectName: "liveEmpty"
                                visible: (limitsCard.today.live || []).length === 0
                                text: "No agent today yet"
                            color: PageKit.white(0.4); size: 13.5; wrapMode: Text.NoWrap
                            }
                        }
                    }
                    // A row per open five-hour window: the tool, its busiest model, the use, the reset,
                    // and a gauge of the limit used (Claude's own figure) or of the window gone.
                    Repeater {
                        objectName: "windowRows"
                        model: limitsCard.today.windows || []
                        Column {
                            id: windowRow
                            required property var modelData
                            objectName: "windowRow"
                            width: parent.width
                            spacing: 8
                            topPadding: 10
                            HoverHandler { id: windowHover }
                            PlainToolTip {
                                visible: windowHover.hovered
                                text: windowRow.modelData.tip
                            }
                            Item {
                                width: parent.width
                                height: windowHead.implicitHeight
                                Row {
                                    id: windowHead
                                    spacing: 8
                                    // The maker's mark, then the tool's name and its busiest model in a capsule.
                                    AgentGlyph {
                                        objectName: "windowGlyph"
                                        anchors.verticalCenter: parent.verticalCenter
                                        brand: windowRow.modelData.brand
                                        size: 14
                                        Accessible.ignored: true
                                    }
                                    SizedText { objectName: "windowName"; anchors.verticalCenter: parent.verticalCenter; text: windowRow.modelData.name; color: Graphite.text; size: 13.5; font.weight: Font.Medium }
                                    Rectangle {
                                        visible: windowRow.modelData.model.length > 0
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: modelText.implicitWidth + 14; height: modelText.implicitHeight + 4; radius: height / 2
                                        color: PageKit.white(0.08)
                                        border.width: 1
                                        border.color: PageKit.white(0.1)
                                        Words { id: modelText; objectName: "windowModel"; anchors.centerIn: parent; text: WorkTheme.shortModel(windowRow.modelData.model); color: PageKit.white(0.75); font.pixelSize: 11; font.weight: Font.DemiBold; wrapMode: Text.NoWrap }
                                    }
                                    Words { objectName: "windowUsage"; anchors.verticalCenter: parent.verticalCenter; text: windowRow.modelData.usage; color: PageKit.white(0.55); font.pixelSize: 13; wrapMode: Text.NoWrap }
                                }
                                Words { objectName: "windowResets"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: windowRow.modelData.resets; color: PageKit.white(0.4); font.pixelSize: 13; wrapMode: Text.NoWrap }
                            }
                            // How far through the window: the muncher eating its row of dots.
                            TokenMuncher {
                                objectName: "windowMuncher"
                                width: parent.width
                                eaten: windowRow.modelData.muncher ? windowRow.modelData.muncher.eaten : 0
                                nearEnd: windowRow.modelData.muncher ? windowRow.modelData.muncher.nearEnd : false
                                label: windowRow.modelData.name + ": " + (windowRow.modelData.muncher ? windowRow.modelData.muncher.label : "")
                                lively: windowRow.modelData.lively && root.onScreen && root.part === "agents"
                            }
                        }
                    }
                    Words {
                        objectName: "limitsProblem"
                        visible: text.length > 0
                        width: parent.width
                        text: root.work && root.work.limits.problem ? root.work.limits.problem : ""
                        color: PageKit.statusRed
                        font.pixelSize: 13
                    }
                }
            }

            // Start an agent: a project's folder, a task, Start (which asks first).
            PageCard {
                id: startCard
                objectName: "startAgentCard"
                visible: agentsTopRow.startShown
                x: agentsTopRow.sideBySide ? agentsTopRow.width - width : 0
                y: agentsTopRow.sideBySide || !agentsTopRow.todayShown ? 0 : limitsCard.implicitHeight + 16
                width: agentsTopRow.sideBySide ? agentsTopRow.startWidth : agentsTopRow.width
                height: agentsTopRow.sideBySide ? agentsTopRow.height : naturalHeight
                padding: 24
                sidePadding: 26
                // The folder picked; none picked: the first offered. One picked that is no longer
                // offered is no choice (never another folder by itself), and the card says so.
                property string picked: ""
                property string pickedName: ""
                readonly property bool pickGone: {
                    if (!root.work || picked.length === 0) return false
                    const rows = root.work.startFolders
                    for (let i = 0; i < rows.length; ++i)
                        if (rows[i].path === picked) return false
                    return true
                }
                readonly property string chosen: {
                    if (!root.work || pickGone) return ""
                    if (picked.length > 0) return picked
                    const rows = root.work.startFolders
                    return rows.length > 0 ? rows[0].path : ""
                }
                Connections {
                    target: root.work
                    function onAgentStarted() { taskField.text = "" }
                }
                // Its own height, the button 12 below the rest: the row's height is read from it,
                // and a card stretched taller keeps its button at the bottom.
                readonly property real naturalHeight: startColumn.height + 12 + startButton.height + 2 * padding
                Column {
                    id: startColumn
                    width: startCard.width - 2 * startCard.sidePadding
                    spacing: 0
                    Item {
                        width: parent.width
                        height: startTitle.implicitHeight
                        WorkTitle { id: startTitle; width: Math.min(implicitWidth, parent.width - startKind.implicitWidth - 12); text: "Start an agent"; elide: Text.ElideRight; CutTip {} }
                        HalfWords { id: startKind; objectName: "startAgentTool"; anchors.right: parent.right; anchors.baseline: startTitle.baseline; text: "Claude Code"; Accessible.name: "Starts Claude Code"; color: PageKit.white(0.4); size: 13.5; wrapMode: Text.NoWrap }
                    }
                    Words { text: "In"; topPadding: 14; color: PageKit.white(0.4); font.pixelSize: 13 }
                    // The projects 6 below "In" and 6 apart (or why there are none to pick).
                    Column {
                    width: parent.width
                    topPadding: 6
                    spacing: 6
                    Repeater {
                        objectName: "startFolderRows"
                        model: root.work ? root.work.startFolders : []
                        Rectangle {
                            id: folderRow
                            required property var modelData
                            readonly property bool isChosen: modelData.path === startCard.chosen
                            objectName: "startFolderRow"
                            width: parent.width
                            height: 30
                            radius: 9
                            color: isChosen ? Theme.alpha(Theme.violet, 0.16) : PageKit.white(0.04)
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.name
                            Accessible.checked: isChosen
                            Row {
                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8
                                Symbol {
                                    id: folderMark
                                    objectName: "startFolderMark"
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: folderRow.isChosen ? "largecircle.fill.circle" : "circle"
                                    size: 12
                                    color: folderRow.isChosen ? Graphite.accentSoft : PageKit.white(0.4)
                                }
                                // A name too long for the row is cut, whole under the pointer.
                                SizedText { objectName: "startFolderName"; anchors.verticalCenter: parent.verticalCenter; width: Math.min(implicitWidth, folderRow.width - 20 - folderMark.width - 8); text: folderRow.modelData.name; color: folderRow.isChosen ? Graphite.text : PageKit.white(0.55); size: 13.5; font.weight: folderRow.isChosen ? Font.Medium : Font.Normal; elide: Text.ElideRight }
                            }
                            TapHandler {
                                onTapped: {
                                    startCard.pickedName = folderRow.modelData.name
                                    startCard.picked = folderRow.modelData.path
                                }
                            }
                        }
                    }
                    SizedText {
                        objectName: "startNoFolders"
                        visible: root.work !== null && root.work.startFolders.length === 0
                        text: "Projects with a folder show here"
                        color: PageKit.white(0.4)
                        size: 13.5
                    }
                    Words {
                        objectName: "startPickGone"
                        visible: startCard.pickGone
                        width: parent.width
                        text: startCard.pickGone ? "“" + startCard.pickedName + "” is no longer among your projects. Pick one to start in." : ""
                        color: PageKit.white(0.55)
                        font.pixelSize: 13
                    }
                    }
                    Words { text: "To"; topPadding: 12; color: PageKit.white(0.4); font.pixelSize: 13 }
                    Item { width: 1; height: 4 }
                    Rectangle {
                        width: parent.width
                        height: Math.min(taskField.implicitHeight, 3 * 20 + 20)
                        radius: 10
                        color: PageKit.white(0.06)
                        TextArea {
                            id: taskField
                            objectName: "startTaskField"
                            anchors.fill: parent
                            padding: 10
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            color: PageKit.white(0.95)
                            placeholderText: "Fix the failing test, then open a PR"
                            placeholderTextColor: PageKit.white(0.35)
                            font.pixelSize: 14
                            background: null
                            Accessible.name: "Task for Claude Code"
                        }
                    }
                    HalfWords {
                        objectName: "startProblem"
                        visible: text.length > 0
                        width: parent.width
                        topPadding: 6
                        text: root.work ? root.work.startProblem : ""
                        color: Graphite.bad
                        size: 12.5
                    }
                }
                GraphiteButton {
                    id: startButton
                    objectName: "startAgentButton"
                    y: Math.max(startColumn.height + 12, startCard.height - 2 * startCard.padding - height)
                    text: root.work && root.work.starting ? "Starting…" : "Start"
                    enabled: root.work !== null && !root.work.starting && startCard.chosen.length > 0 && taskField.text.trim().length > 0
                    ToolTip.visible: hovered
                    ToolTip.text: "Opens a terminal in the project and starts Claude Code with the task"
                    onClicked: root.askStartAgent(startCard.chosen, taskField.text)
                }
            }
        }
    }

    // The coding agents in three columns: waiting for the user, working, and today's finished
    // runs (the latest six). Each running agent's card: what it said last, how long it has been
    // at it, its project's branch and changed files, and Answer it (or Show), Changes and Stop.
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "agents" && root.work !== null && root.work.loaded
        Item {
            id: agentColumns
            objectName: "agentColumns"
            width: parent ? parent.width : 0
            readonly property var waiting: root.work ? root.work.agents.filter(a => !a.working) : []
            readonly property var working: root.work ? root.work.agents.filter(a => a.working) : []
            readonly property real columnWidth: (width - 32) / 3
            height: Math.max(waitingColumn.implicitHeight, workingColumn.implicitHeight, doneColumn.implicitHeight)
            HoverHandler { id: agentsHover }

            component ColumnHeader: Row {
                id: header
                property color tint
                property string title
                property int count: 0
                width: parent ? parent.width : 0
                spacing: 8
                Rectangle {
                    width: 8; height: 8; radius: 4; color: header.tint; anchors.verticalCenter: parent.verticalCenter
                    WorkGlow { anchors.fill: parent; color: header.tint; radius: 4; cornerRadius: 4; strength: 0.6; layers: 3 }
                }
                WorkTitle { text: header.title; anchors.verticalCenter: parent.verticalCenter }
                Item { width: Math.max(0, header.width - 16 - 8 * 3 - header.children[1].implicitWidth - countPill.width); height: 1 }
                Rectangle {
                    id: countPill
                    objectName: "columnCount"
                    width: countText.implicitWidth + 18; height: countText.implicitHeight + 4; radius: height / 2
                    anchors.verticalCenter: parent.verticalCenter
                    color: header.count > 0 ? Theme.alpha(header.tint, 0.12) : PageKit.white(0.12)
                    Words { id: countText; anchors.centerIn: parent; text: String(header.count); color: header.count > 0 ? header.tint : PageKit.white(0.4); font.pixelSize: 13; font.weight: Font.DemiBold; wrapMode: Text.NoWrap }
                }
            }
            component Note: SizedText {
                topPadding: 6; bottomPadding: 6
                color: PageKit.white(0.4)
                size: 13.5
            }
            // A card framed in its tint: a glow of it moved 8 down, a border from the tint at the
            // top to the tint at 8 % at the bottom; a waiting agent's stronger than a working one's.
            component AgentCard: Item {
                id: agentCard
                property var agent: ({})
                readonly property bool working: agent.working === true
                readonly property color tint: working ? Graphite.blue : Graphite.amber
                readonly property color brandColour: WorkTheme.brandColour(WorkTheme.brand(agent.kind || ""))
                readonly property string saidHelp: "What it said last, from its log on this computer"
                objectName: "agentCard"
                width: parent ? parent.width : 0
                height: cardColumn.implicitHeight
                WorkGlow {
                    objectName: "agentGlow"
                    anchors.fill: parent
                    color: agentCard.tint
                    strength: agentCard.working ? 0.12 : 0.28
                    radius: 18
                    dropY: 8
                    cornerRadius: 20
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: PageKit.white(0.035)
                }
                // Behind the header: the maker's colour at 28 % from the top left, clear at the
                // bottom right, in the card's rounded top.
                Shape {
                    objectName: "agentHeaderTint"
                    width: parent.width
                    height: headerRow.height
                    Accessible.ignored: true
                    ShapePath {
                        strokeColor: "transparent"
                        strokeWidth: -1
                        fillGradient: LinearGradient {
                            x1: 0; y1: 0; x2: agentCard.width; y2: headerRow.height
                            GradientStop { position: 0; color: Theme.alpha(agentCard.brandColour, 0.28) }
                            GradientStop { position: 1; color: Theme.alpha(agentCard.brandColour, 0) }
                        }
                        startX: 20; startY: 0
                        PathLine { x: agentCard.width - 20; y: 0 }
                        PathArc { x: agentCard.width; y: 20; radiusX: 20; radiusY: 20 }
                        PathLine { x: agentCard.width; y: headerRow.height }
                        PathLine { x: 0; y: headerRow.height }
                        PathLine { x: 0; y: 20 }
                        PathArc { x: 20; y: 0; radiusX: 20; radiusY: 20 }
                    }
                }
                WorkEdge {
                    objectName: "agentEdge"
                    anchors.fill: parent
                    z: 1
                    radius: 20
                    topColour: Theme.alpha(agentCard.tint, agentCard.working ? 0.4 : 0.7)
                    bottomColour: Theme.alpha(agentCard.tint, 0.08)
                }
                Column {
                    id: cardColumn
                    width: parent.width
                    Row {
                        id: headerRow
                        width: parent.width
                        padding: 14
                        spacing: 14
                        AgentIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            kind: agentCard.agent.kind || ""
                            state: agentCard.working ? "working" : "waiting"
                            size: 46
                            moving: root.onScreen && root.part === "agents"
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 28 - 58 - 14
                            spacing: 4
                            Words { objectName: "agentFolder"; width: parent.width; text: agentCard.agent.folder || ""; elide: Text.ElideMiddle; wrapMode: Text.NoWrap; color: Graphite.text; font.pixelSize: 18; font.weight: Font.Medium; font.letterSpacing: -0.3; CutTip {} }
                            Row {
                                spacing: 6
                                Rectangle {
                                    width: 6; height: 6; radius: 3; color: agentCard.tint; anchors.verticalCenter: parent.verticalCenter
                                    WorkGlow { anchors.fill: parent; color: agentCard.tint; radius: 3; cornerRadius: 3; strength: 0.6; layers: 3 }
                                }
                                HalfWords { objectName: "agentStatus"; text: agentCard.working ? "Working" : "Waiting for you"; color: agentCard.tint; size: 12.5; font.weight: Font.DemiBold; wrapMode: Text.NoWrap }
                                SizedText { objectName: "agentKind"; text: "· " + (agentCard.agent.kind || ""); color: PageKit.white(0.4); size: 12.5 }
                            }
                        }
                    }
                    Column {
                        width: parent.width
                        padding: 14
                        spacing: 12
                        // What it said last, from its log on this computer.
                        TypedTerminal {
                            objectName: "agentTerminal"
                            visible: agentCard.working && (agentCard.agent.quote || "").length > 0
                            width: parent.width - 28
                            text: agentCard.agent.quote || ""
                            tint: agentCard.tint
                            store: root.typedWords
                            key: String(agentCard.agent.pid)
                            flat: Design.still
                            reduceMotion: Appearance.reduceMotion
                            HoverHandler { id: terminalHover }
                            PlainToolTip { visible: terminalHover.hovered; text: agentCard.saidHelp }
                        }
                        AgentBubble {
                            objectName: "agentBubble"
                            visible: !agentCard.working && (agentCard.agent.quote || "").length > 0
                            width: parent.width - 28
                            text: agentCard.agent.quote || ""
                            HoverHandler { id: bubbleHover }
                            PlainToolTip { visible: bubbleHover.hovered; text: agentCard.saidHelp }
                        }
                        Flow {
                            width: parent.width - 28
                            spacing: 6
                            Repeater {
                                model: [
                                    { symbol: "clock", text: agentCard.agent.clock || "" },
                                    { symbol: "arrow.triangle.branch", text: agentCard.agent.branch || "" },
                                    { symbol: "doc.badge.ellipsis", text: agentCard.agent.changed || "" }
                                ].filter(c => c.text.length > 0)
                                Rectangle {
                                    id: chip
                                    required property var modelData
                                    objectName: "factChip"
                                    width: chipRow.implicitWidth + 16; height: chipRow.implicitHeight + 8; radius: height / 2
                                    color: PageKit.white(0.06)
                                    border.width: 1
                                    border.color: PageKit.white(0.07)
                                    Row {
                                        id: chipRow
                                        anchors.centerIn: parent
                                        spacing: 5
                                        Symbol { name: chip.modelData.symbol; size: 10.5; color: PageKit.white(0.55); anchors.verticalCenter: parent.verticalCenter }
                                        Words { objectName: "factText"; text: chip.modelData.text; color: PageKit.white(0.55); font.pixelSize: 12; wrapMode: Text.NoWrap }
                                    }
                                }
                            }
                        }
                        Item {
                            width: parent.width - 28
                            height: stopButton.implicitHeight
                            Row {
                                spacing: 8
                                GraphiteButton {
                                    objectName: "answerAgentButton"
                                    controlSize: Graphite.Small
                                    prominent: !agentCard.working
                                    text: agentCard.working ? "Show" : "Answer it"
                                    PlainToolTip { visible: parent.hovered; text: "Brings its window forward" }
                                    onClicked: root.work.answerAgent(agentCard.agent.pid)
                                }
                                GraphiteButton {
                                    objectName: "changesButton"
                                    visible: (agentCard.agent.changesPath || "").length > 0 && root.work !== null && root.work.canAsk
                                    controlSize: Graphite.Small
                                    text: "Changes"
                                    PlainToolTip { visible: parent.hovered; text: "Asks your AI to read the changes in its folder" }
                                    onClicked: root.work.askChanges(agentCard.agent.changesPath)
                                }
                            }
                            GraphiteButton {
                                id: stopButton
                                objectName: "stopAgentButton"
                                anchors.right: parent.right
                                controlSize: Graphite.Small
                                text: "Stop"
                                Accessible.name: "Stop " + agentCard.agent.kind + " in " + agentCard.agent.folder
                                onClicked: root.askStopAgent(agentCard.agent.pid)
                            }
                        }
                    }
                }
            }

            // Behind each column: its tint at the top, clear from the middle down; stronger when
            // its list has something in it.
            component ColumnTint: Rectangle {
                property Item column
                property color tint
                property bool filled: false
                x: column.x; y: column.y; width: column.width; height: column.height
                radius: 24
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.alpha(tint, filled ? 0.12 : 0.04) }
                    GradientStop { position: 0.5; color: Theme.alpha(tint, 0) }
                }
            }
            ColumnTint { objectName: "waitingTint"; column: waitingColumn; tint: Graphite.amber; filled: agentColumns.waiting.length > 0 }
            ColumnTint { objectName: "workingTint"; column: workingColumn; tint: Graphite.blue; filled: agentColumns.working.length > 0 }
            ColumnTint { objectName: "doneTint"; column: doneColumn; tint: Graphite.good; filled: root.work !== null && root.work.doneRuns.length > 0 }

            PageCard {
                id: waitingColumn
                objectName: "waitingColumn"
                width: agentColumns.columnWidth
                height: agentColumns.height
                padding: 20
                sidePadding: 18
                Column {
                    width: waitingColumn.width - 2 * waitingColumn.sidePadding
                    spacing: 12
                    ColumnHeader { tint: Graphite.amber; title: "Waiting for you"; count: agentColumns.waiting.length }
                    Note { objectName: "waitingNote"; visible: agentColumns.waiting.length === 0; text: "Nothing is waiting on you" }
                    Repeater {
                        objectName: "waitingCards"
                        model: agentColumns.waiting
                        AgentCard { required property var modelData; agent: modelData }
                    }
                }
            }
            PageCard {
                id: workingColumn
                objectName: "workingColumn"
                x: agentColumns.columnWidth + 16
                width: agentColumns.columnWidth
                height: agentColumns.height
                padding: 20
                sidePadding: 18
                Column {
                    width: workingColumn.width - 2 * workingColumn.sidePadding
                    spacing: 12
                    ColumnHeader { tint: Graphite.blue; title: "Working"; count: agentColumns.working.length }
                    // The working list's note is an empty line; the idle note below says it.
                    Note { objectName: "workingNote"; visible: agentColumns.working.length === 0; text: "" }
                    Row {
                        objectName: "idleNote"
                        visible: agentColumns.working.length === 0
                        spacing: 12
                        topPadding: 6; bottomPadding: 6
                        AgentIcon {
                            kind: "Claude Code"; state: "idle"; size: 34; opacity: 0.5; anchors.verticalCenter: parent.verticalCenter
                            // Asleep: "z z" over its top right corner.
                            Words {
                                objectName: "idleSleep"
                                x: parent.width - implicitWidth / 2 + 10 - 6
                                y: 6 - implicitHeight / 2 - 8
                                text: "z z"; color: PageKit.white(0.4); font.pixelSize: 11; font.weight: Font.Bold; wrapMode: Text.NoWrap
                                Accessible.ignored: true
                            }
                        }
                        Words { width: workingColumn.width - 2 * workingColumn.sidePadding - 58; anchors.verticalCenter: parent.verticalCenter; text: "No agent is working. Start one from the card above."; color: PageKit.white(0.4); font.pixelSize: 13 }
                    }
                    Repeater {
                        objectName: "workingCards"
                        model: agentColumns.working
                        AgentCard { required property var modelData; agent: modelData }
                    }
                }
            }
            PageCard {
                id: doneColumn
                objectName: "doneColumn"
                x: 2 * (agentColumns.columnWidth + 16)
                width: agentColumns.columnWidth
                height: agentColumns.height
                padding: 20
                sidePadding: 18
                Column {
                    width: doneColumn.width - 2 * doneColumn.sidePadding
                    spacing: 12
                    ColumnHeader { tint: Graphite.good; title: "Done today"; count: root.work ? root.work.doneRunCount : 0 }
                    Note { objectName: "doneNote"; visible: root.work !== null && root.work.doneRuns.length === 0; text: "Finished runs show here" }
                    Repeater {
                        objectName: "doneRunRows"
                        model: root.work ? root.work.doneRuns : []
                        Row {
                            id: runRow
                            required property var modelData
                            spacing: 10
                            topPadding: 4; bottomPadding: 4
                            Accessible.role: Accessible.StaticText
                            Accessible.name: runRow.modelData.kind + " in " + runRow.modelData.folder + ", finished. " + runRow.modelData.text
                            AgentIcon { kind: runRow.modelData.kind; state: "done"; size: 30; anchors.verticalCenter: parent.verticalCenter }
                            Column {
                                // The room the column leaves beside the icon.
                                width: Math.max(0, doneColumn.width - 2 * doneColumn.sidePadding - 30 - 10)
                                spacing: 1
                                anchors.verticalCenter: parent.verticalCenter
                                Words { objectName: "doneRunFolder"; width: Math.min(implicitWidth, parent.width); text: runRow.modelData.folder; color: Graphite.text; font.pixelSize: 14; font.weight: Font.Medium; wrapMode: Text.NoWrap; elide: Text.ElideRight; Accessible.ignored: true; CutTip {} }
                                SizedText { objectName: "doneRunText"; width: Math.min(implicitWidth, parent.width); text: runRow.modelData.text; color: PageKit.white(0.4); size: 12.5; elide: Text.ElideRight; Accessible.ignored: true }
                            }
                        }
                    }
                }
            }
        }
    }

    // Today's coding agents, working and waiting, as lanes over the day.
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "agents" && root.work !== null && (lanesCard.lanes.lanes || []).length > 0
        PageCard {
            id: lanesCard
            objectName: "agentLanesCard"
            width: parent ? parent.width : 0
            padding: 24
            sidePadding: 26
            readonly property var lanes: root.work ? root.work.lanes : ({})
            Column {
                width: lanesCard.width - 2 * lanesCard.sidePadding
                spacing: 10
                // The title and the legend of the three states, all three whatever the lanes hold.
                Item {
                    width: parent.width
                    height: Math.max(aiDayTitle.implicitHeight, aiDayLegend.implicitHeight) + 4
                    WorkTitle { id: aiDayTitle; text: "Your AI's day" }
                    Row {
                        id: aiDayLegend
                        objectName: "aiDayLegend"
                        anchors.right: parent.right
                        anchors.verticalCenter: aiDayTitle.verticalCenter
                        spacing: 14
                        Repeater {
                            model: [{ label: "Working", colour: WorkTheme.ringWindow }, { label: "Waiting for you", colour: WorkTheme.ringWaited }, { label: "Done", colour: Graphite.good }]
                            Row {
                                id: legendItem
                                required property var modelData
                                objectName: "legendItem"
                                spacing: 6
                                Rectangle { width: 14; height: 6; radius: 3; anchors.verticalCenter: parent.verticalCenter; color: legendItem.modelData.colour }
                                SizedText { objectName: "legendLabel"; text: legendItem.modelData.label; color: PageKit.white(0.4); size: 12.5 }
                            }
                        }
                    }
                }
                AgentSwimlanes {
                    objectName: "agentSwimlanes"
                    width: parent.width
                    lanes: lanesCard.lanes
                }
            }
        }
    }

    // "AI use by project": the week's cost (or tokens where some use has no list price) and a
    // column per project with its cost and coin stack, the most tokens first.
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "agents" && root.work !== null && (useCard.use.columns || []).length > 0
        PageCard {
            id: useCard
            objectName: "projectUseCard"
            width: parent ? parent.width : 0
            padding: 24
            sidePadding: 26
            readonly property var use: root.work ? root.work.projectUse : ({})
            Column {
                width: useCard.width - 2 * useCard.sidePadding
                spacing: 10
                Item {
                    width: parent.width
                    height: useTitle.implicitHeight
                    WorkTitle { id: useTitle; text: "AI use by project" }
                    SizedText { objectName: "useWeekNote"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: "This week · prices as listed by the makers"; color: PageKit.white(0.4); size: 13.5 }
                }
                Row {
                    spacing: 26
                    // The week: its cost or tokens, the projects shown and the week's tokens.
                    Column {
                        width: 230
                        spacing: 4
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 22
                        Words { objectName: "useFigure"; text: useCard.use.figure || ""; color: Graphite.text; font.pixelSize: 44; font.letterSpacing: -1.4; wrapMode: Text.NoWrap }
                        SizedText { objectName: "useAcross"; text: useCard.use.across || ""; color: PageKit.white(0.55); size: 13.5 }
                        SizedText { objectName: "useTokens"; text: useCard.use.tokens || ""; color: PageKit.white(0.4); size: 12.5 }
                    }
                    Repeater {
                        objectName: "useColumns"
                        model: useCard.use.columns || []
                        Column {
                            id: useColumn
                            required property var modelData
                            objectName: "useColumn"
                            width: Math.min(140, Math.max(useName.implicitWidth, 60))
                            spacing: 10
                            anchors.bottom: parent.bottom
                            Accessible.role: Accessible.StaticText
                            Accessible.name: useColumn.modelData.name + ": " + useColumn.modelData.figure + ", " + useColumn.modelData.tokens
                            Words { objectName: "columnFigure"; anchors.horizontalCenter: parent.horizontalCenter; text: useColumn.modelData.figure; color: Graphite.text; font.pixelSize: 14; font.weight: Font.Medium; wrapMode: Text.NoWrap }
                            CoinStack {
                                objectName: "columnCoins"
                                anchors.horizontalCenter: parent.horizontalCenter
                                coins: useColumn.modelData.coins
                                tint: Graphite.fromHex(useColumn.modelData.tint)
                            }
                            Column {
                                width: parent.width
                                spacing: 1
                                topPadding: 6
                                Words { id: useName; objectName: "columnName"; width: Math.min(implicitWidth, 140); anchors.horizontalCenter: parent.horizontalCenter; text: useColumn.modelData.name; color: Graphite.text; font.pixelSize: 13; font.weight: Font.Medium; wrapMode: Text.NoWrap; elide: Text.ElideRight; horizontalAlignment: Text.AlignHCenter }
                                Words { objectName: "columnTokens"; anchors.horizontalCenter: parent.horizontalCenter; text: useColumn.modelData.tokens; color: PageKit.white(0.4); font.pixelSize: 12; wrapMode: Text.NoWrap }
                            }
                        }
                    }
                }
            }
        }
    }

    // What waits for a decision: the queue after the next move.
    WorkArrive {
        index: 3
        shown: root.shown
        settled: root.settled
        visible: root.part === "today" && root.work !== null && root.work.loaded
        DecisionsCard {
            width: parent ? parent.width : 0
            work: root.work
            queue: root.work ? root.work.queue : []
            kind: root.filter
            onPick: kind => root.filter = kind
            onAsking: plan => root.asking = plan && plan.title ? plan : null
        }
    }

    // The week from the screen memory.
    WorkFocus {
        objectName: "workFocus"
        visible: root.part === "focus"
        width: parent ? parent.width : 0
        pageWidth: root.width
        work: root.work
        shown: root.shown
        settled: root.settled
    }

    // The week's projects: status, git state, servers.
    WorkArrive {
        index: 4
        shown: root.shown
        settled: root.settled
        visible: root.part === "focus" && root.work !== null && root.work.projects.length > 0
        PageCard {
            id: projectsCard
            objectName: "projectsCard"
            radius: 22
            padding: 24
            width: parent ? parent.width : 0
            Column {
                width: projectsCard.width - 2 * projectsCard.padding
                spacing: 16
                // The title, and the question of what blocks the user, from the queue and these projects.
                Item {
                    width: parent.width
                    height: Math.max(projectsTitle.implicitHeight, blockingButton.visible ? blockingButton.implicitHeight : 0)
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        WorkTitle { id: projectsTitle; text: "Projects" }
                        HalfWords { objectName: "projectsWeek"; anchors.baseline: projectsTitle.baseline; text: "this week"; color: Graphite.textMuted; size: 12.5; wrapMode: Text.NoWrap }
                    }
                    GraphiteButton {
                        id: blockingButton
                        objectName: "projectsBlockingButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.work !== null && root.work.canAsk
                        controlSize: Graphite.Small
                        text: "What's blocking me?"
                        ToolTip.visible: hovered
                        ToolTip.text: "Asks your AI, with what's waiting on you and where each project stands"
                        onClicked: root.work.askBlocking()
                    }
                }
                // A tile's Agent that didn't start says why here, where it was asked.
                Words {
                    objectName: "projectsStartProblem"
                    visible: text.length > 0
                    width: parent.width
                    text: root.work ? root.work.startProblem : ""
                    color: Graphite.bad
                    font.pixelSize: 13
                }
                // Three columns of tiles, 16 apart.
                Flow {
                    id: projectGrid
                    objectName: "projectGrid"
                    width: parent.width
                    spacing: 16
                    HoverHandler { id: tilesHover }
                    Repeater {
                        objectName: "projectTiles"
                        model: root.work ? root.work.projects : []
                        Rectangle {
                            id: tile
                            required property var modelData
                            // gone while the tiles were held: its place kept, greyed, until the pointer leaves
                            readonly property bool gone: modelData.gone === true
                            objectName: "projectTile"
                            enabled: !gone
                            width: Math.max(10, (projectGrid.width - 2 * projectGrid.spacing) / 3)
                            height: tileColumn.implicitHeight + 32
                            radius: 14
                            color: Theme.alpha(Graphite.raised, tileHover.hovered ? 0.9 : 0.6)
                            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
                            // Edged in its tint while an agent is on it; dimmed when quiet.
                            border.color: tile.modelData.tone === "agent" ? Theme.alpha(Qt.color(tile.modelData.tint), 0.45) : Graphite.edge
                            opacity: tile.gone ? 0.4 : tile.modelData.tone === "quiet" ? 0.72 : 1
                            Column {
                                id: tileColumn
                                x: 16; y: 16
                                width: tile.width - 32
                                spacing: 12
                                Item {
                                    width: parent.width
                                    height: titleRow.implicitHeight
                                    Row {
                                        id: titleRow
                                        spacing: 8
                                        width: Math.min(implicitWidth, parent.width - projectHours.implicitWidth - 8)
                                        clip: true
                                        Rectangle { width: 8; height: 8; radius: 4; color: tile.modelData.tint; anchors.verticalCenter: parent.verticalCenter }
                                        HalfWords { objectName: "projectName"; text: tile.modelData.name; color: Graphite.text; size: 14.5; font.weight: Font.DemiBold; wrapMode: Text.NoWrap }
                                    }
                                    // The week's screen time in it.
                                    Words {
                                        id: projectHours
                                        objectName: "projectHours"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: tile.modelData.hours
                                        Accessible.name: tile.modelData.hours === "\u2014" ? "no screen time this week" : tile.modelData.hours + " this week"
                                        color: Graphite.textTertiary
                                        font.pixelSize: 12
                                        wrapMode: Text.NoWrap
                                    }
                                }
                                // Where it stands: an agent on it, moving, or quiet.
                                HalfWords {
                                    objectName: "projectStatus"
                                    width: parent.width
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    text: tile.modelData.status
                                    color: tile.modelData.tone === "agent" ? Graphite.accentPale : tile.modelData.tone === "quiet" ? Graphite.warn : Graphite.textMuted
                                    size: 11.5
                                }
                                // A bar a day of the week's screen time, today's the brightest.
                                Row {
                                    id: dayBars
                                    objectName: "projectDayBars"
                                    width: parent.width
                                    height: 36
                                    spacing: 4
                                    readonly property var bars: tile.modelData.bars || []
                                    Repeater {
                                        model: dayBars.bars
                                        Rectangle {
                                            required property var modelData
                                            required property int index
                                            objectName: "projectDayBar"
                                            anchors.bottom: parent.bottom
                                            width: Math.max(1, (dayBars.width - dayBars.spacing * (dayBars.bars.length - 1)) / dayBars.bars.length)
                                            height: Math.max(3, modelData * 36)
                                            radius: 2
                                            color: Theme.alpha(Qt.color(tile.modelData.tint), index === dayBars.bars.length - 1 ? 0.95 : 0.45)
                                        }
                                    }
                                }
                                // The last commit, then the branch, its age, the uncommitted files and the
                                // week's tokens (a blank line when there is none of them, so tiles line up).
                                Column {
                                    width: parent.width
                                    spacing: 4
                                    HalfWords { objectName: "projectCommit"; width: parent.width; wrapMode: Text.NoWrap; elide: Text.ElideRight; text: tile.modelData.commit; color: tile.modelData.hasCommit ? Graphite.textSecondary : Graphite.textMuted; size: 12.5 }
                                    Words { objectName: "projectLine"; width: parent.width; maximumLineCount: 1; elide: Text.ElideRight; text: tile.modelData.line; Accessible.ignored: text.trim().length === 0; color: Graphite.textMuted; font.pixelSize: 11 }
                                }
                                Repeater {
                                    model: tile.modelData.servers
                                    Row {
                                        id: serverRow
                                        required property var modelData
                                        // stopped while the rows were held: greyed in its place until the pointer leaves
                                        readonly property bool gone: modelData.gone === true
                                        objectName: "projectServerRow"
                                        enabled: !gone
                                        opacity: gone ? 0.4 : 1
                                        spacing: 8
                                        Words { objectName: "projectServer"; anchors.verticalCenter: parent.verticalCenter; text: serverRow.modelData.command + (serverRow.modelData.ports.length > 0 ? " · port " + serverRow.modelData.ports : ""); color: PageKit.statusGreen; font.pixelSize: 13; wrapMode: Text.NoWrap }
                                        GraphiteButton { objectName: "openServerButton"; visible: serverRow.modelData.port > 0; text: "Open"; onClicked: root.work.openServer(serverRow.modelData.port) }
                                        GraphiteButton { objectName: "stopServerButton"; visible: serverRow.modelData.canStop; text: "Stop it"; onClicked: root.askStopServer(serverRow.modelData.pid) }
                                    }
                                }
                                // Open and Agent with a folder, then the tile's menu.
                                Item {
                                    width: parent.width
                                    height: 28
                                    Row {
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        GraphiteButton {
                                            objectName: "openProjectButton"
                                            visible: tile.modelData.canOpen === true
                                            controlSize: Graphite.Small
                                            text: "Open"
                                            Accessible.name: "Open " + tile.modelData.name
                                            ToolTip.visible: hovered
                                            ToolTip.text: "Opens the folder"
                                            onClicked: root.work.openProject(tile.modelData.id)
                                        }
                                        GraphiteButton {
                                            objectName: "agentProjectButton"
                                            visible: tile.modelData.canStart === true
                                            enabled: root.work !== null && !root.work.starting
                                            controlSize: Graphite.Small
                                            text: "Agent"
                                            Accessible.name: "Start an agent in " + tile.modelData.name
                                            ToolTip.visible: hovered
                                            ToolTip.text: "Opens Claude Code in a terminal, in this folder"
                                            onClicked: root.askStartAgent(tile.modelData.path, "")
                                        }
                                    }
                                    IconButton {
                                        id: tileMore
                                        objectName: "projectMenuButton"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 28; height: 28
                                        symbol: "ellipsis"
                                        size: 13
                                        help: "More"
                                        Accessible.name: "More for " + tile.modelData.name
                                        Accessible.role: Accessible.ButtonMenu
                                        onClicked: {
                                            // The rules are read each time the menu opens.
                                            tileMenu.first = root.work ? root.work.projectFirst(tile.modelData.id) : false
                                            tileMenu.popup(tileMore, 0, tileMore.height + 4)
                                        }
                                        Menu {
                                            id: tileMenu
                                            objectName: "projectMenu"
                                            property bool first: false
                                            MenuItem {
                                                objectName: "projectShowItem"
                                                visible: tile.modelData.canShow === true
                                                height: visible ? implicitHeight : 0
                                                text: "Show in Files"
                                                onTriggered: root.work.showFolder(tile.modelData.path)
                                            }
                                            MenuItem {
                                                objectName: "projectAskItem"
                                                visible: root.work !== null && root.work.canAsk
                                                height: visible ? implicitHeight : 0
                                                text: "Ask your AI about it"
                                                onTriggered: root.work.askAboutProject(tile.modelData.id)
                                            }
                                            MenuSeparator {}
                                            MenuItem {
                                                objectName: "projectFirstItem"
                                                text: tileMenu.first ? "Stop putting it first" : "Always put it first"
                                                onTriggered: root.work.toggleFirstProject(tile.modelData.id)
                                            }
                                        }
                                    }
                                }
                            }
                            // Its folder, or its name without one: outside text, drawn plain.
                            HoverHandler { id: tileHover }
                            PlainToolTip {
                                objectName: "projectTip"
                                visible: tileHover.hovered
                                delay: 700
                                text: tile.modelData.tip || ""
                            }
                        }
                    }
                }
            }
        }
    }

    // GitHub: pull requests to review, the user's own, issues assigned (read through gh).
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "code"
        Column {
            width: parent ? parent.width : 0
            WorkCode {
                width: parent.width
                work: root.work
            }
        }
    }


    // The remote services the app signs in to ("Your tools") and the card of the one picked.
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "connectors" && root.work !== null && root.work.loaded && (root.work.connectors.services || []).length > 0
        Item {
            id: toolsRow
            objectName: "toolsRow"
            width: parent ? parent.width : 0
            readonly property var connectors: root.work ? root.work.connectors : ({})
            readonly property var card: connectors.card || ({})
            readonly property bool hasCard: card.id !== undefined
            readonly property real cardWidth: Math.max(300, (Math.min(width, 1260) - 96) / 3)
            height: Math.max(toolsCard.implicitHeight, hasCard ? Math.max(220, serviceCard.implicitHeight) : 0)
            readonly property var toneColour: ({ green: Graphite.good, orange: Graphite.warn, dim: PageKit.white(0.4) })
            PageCard {
                id: toolsCard
                objectName: "toolsCard"
                width: toolsRow.hasCard ? toolsRow.width - toolsRow.cardWidth - 16 : toolsRow.width
                height: toolsRow.height
                padding: 24
                sidePadding: 26
                Column {
                    width: toolsCard.width - 2 * toolsCard.sidePadding
                    spacing: 10
                    Item {
                        width: parent.width
                        height: toolsTitle.implicitHeight
                        WorkTitle { id: toolsTitle; text: "Your tools" }
                        HalfWords { objectName: "toolsCount"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: toolsRow.connectors.count || ""; color: PageKit.white(0.4); size: 13.5; wrapMode: Text.NoWrap }
                    }
                    // The services as a star map around Mivel's mark: a connected one in its tint with a
                    // bright spoke, the others dim with a faint dashed one; a click picks one.
                    Item {
                        id: constellation
                        objectName: "serviceNodes"
                        width: parent.width
                        height: 340
                        readonly property var nodes: toolsRow.connectors.services || []
                        Canvas {
                            id: spokes
                            anchors.fill: parent
                            onWidthChanged: requestPaint()
                            Connections { target: constellation; function onNodesChanged() { spokes.requestPaint() } }
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                const n = constellation.nodes.length
                                for (let i = 0; i < n; ++i) {
                                    const node = constellation.nodes[i]
                                    const p = WorkTheme.constellationPoint(i, n, width, height)
                                    ctx.beginPath()
                                    ctx.moveTo(width / 2, height / 2)
                                    ctx.lineTo(p.x, p.y)
                                    if (node.linked) {
                                        const c = node.veryDark ? Theme.alpha(Graphite.white, 0.6) : Graphite.withOpacity(Graphite.fromHex(node.tint), 0.75)
                                        ctx.strokeStyle = c
                                        ctx.lineWidth = 1.5
                                        ctx.setLineDash([])
                                    } else {
                                        ctx.strokeStyle = Theme.alpha(Graphite.white, 0.07)
                                        ctx.lineWidth = 1
                                        ctx.setLineDash([3, 5])
                                    }
                                    ctx.stroke()
                                }
                            }
                        }
                        Shape {
                            objectName: "serviceHub"
                            anchors.centerIn: parent
                            width: 140; height: 140
                            ShapePath {
                                strokeWidth: -1
                                fillGradient: RadialGradient {
                                    centerX: 70; centerY: 70; centerRadius: 70
                                    focalX: 70; focalY: 70
                                    GradientStop { position: 0; color: Theme.alpha(Graphite.accentSoft, 0.45) }
                                    GradientStop { position: 1; color: "transparent" }
                                }
                                startX: 0; startY: 70
                                PathArc { x: 140; y: 70; radiusX: 70; radiusY: 70 }
                                PathArc { x: 0; y: 70; radiusX: 70; radiusY: 70 }
                            }
                        }
                        MivelMark { anchors.centerIn: parent; size: 56 }
                        Repeater {
                            model: constellation.nodes
                            Column {
                                id: node
                                required property var modelData
                                required property int index
                                readonly property point at: WorkTheme.constellationPoint(index, constellation.nodes.length, constellation.width, constellation.height)
                                objectName: "serviceNode"
                                x: at.x - width / 2
                                y: at.y - 23
                                spacing: 6
                                Accessible.role: Accessible.Button
                                Accessible.name: node.modelData.name + (node.modelData.linked ? ", connected" : ", not connected")
                                Rectangle {
                                    objectName: "serviceDisc"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 46; height: 46; radius: 23
                                    color: Graphite.withOpacity(Graphite.fromHex(node.modelData.tint), node.modelData.linked ? 1 : 0.35)
                                    // Linked, it glows in its tint (white for a near-black one).
                                    readonly property color glow: !node.modelData.linked ? "transparent"
                                        : node.modelData.veryDark ? Theme.alpha(Graphite.white, 0.35) : Graphite.withOpacity(Graphite.fromHex(node.modelData.tint), 0.7)
                                    // A shadow of radius 12 round the disc: full under it, half at
                                    // its edge, clear 12 beyond.
                                    Shape {
                                        id: nodeGlow
                                        objectName: "serviceGlow"
                                        visible: node.modelData.linked === true
                                        anchors.centerIn: parent
                                        width: 70; height: 70
                                        z: -1
                                        readonly property color tint: parent.glow
                                        ShapePath {
                                            strokeWidth: -1
                                            fillGradient: RadialGradient {
                                                centerX: 35; centerY: 35; centerRadius: 35
                                                focalX: 35; focalY: 35
                                                GradientStop { position: 0; color: nodeGlow.tint }
                                                GradientStop { position: 11 / 35; color: nodeGlow.tint }
                                                GradientStop { position: 23 / 35; color: Theme.alpha(nodeGlow.tint, nodeGlow.tint.a * 0.5) }
                                                GradientStop { position: 1; color: "transparent" }
                                            }
                                            startX: 0; startY: 35
                                            PathArc { x: 70; y: 35; radiusX: 35; radiusY: 35 }
                                            PathArc { x: 0; y: 35; radiusX: 35; radiusY: 35 }
                                        }
                                    }
                                    border.width: node.modelData.picked ? 2 : 1
                                    border.color: Theme.alpha(Graphite.white, node.modelData.picked ? 0.9 : node.modelData.linked ? 0.35 : 0.1)
                                    Symbol { anchors.centerIn: parent; name: node.modelData.symbol || ""; size: 17; color: Graphite.white }
                                }
                                SizedText {
                                    objectName: "serviceNodeName"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: node.modelData.name
                                    color: node.modelData.linked ? Graphite.text : PageKit.white(0.4)
                                    size: 12.5; weight: Font.Medium; wrapMode: Text.NoWrap
                                    Accessible.ignored: true
                                }
                                HoverHandler { id: nodeHover }
                                PlainToolTip { visible: nodeHover.hovered && (node.modelData.about || "").length > 0; text: node.modelData.about || "" }
                                TapHandler { onTapped: root.work.pickService(node.modelData.id) }
                            }
                        }
                    }
                }
            }
            PageCard {
                id: serviceCard
                objectName: "serviceCard"
                visible: toolsRow.hasCard
                x: toolsRow.width - width
                width: toolsRow.cardWidth
                height: toolsRow.height
                padding: 24
                sidePadding: 26
                Column {
                    width: serviceCard.width - 2 * serviceCard.sidePadding
                    spacing: 0
                    Row {
                        spacing: 12
                        Rectangle {
                            width: 42; height: 42; radius: 12
                            color: toolsRow.hasCard ? Graphite.fromHex(toolsRow.card.tint) : "transparent"
                            Symbol { objectName: "serviceCardSymbol"; anchors.centerIn: parent; name: toolsRow.card.symbol || ""; size: 17; font.weight: Font.DemiBold; color: Graphite.white; Accessible.ignored: true }
                        }
                        Column {
                            spacing: 2
                            anchors.verticalCenter: parent.verticalCenter
                            Words { objectName: "serviceName"; text: toolsRow.card.name || ""; color: PageKit.white(0.96); font.pixelSize: 16; font.weight: Font.Medium; wrapMode: Text.NoWrap }
                            Row {
                                spacing: 6
                                Rectangle { width: 7; height: 7; radius: 3.5; anchors.verticalCenter: parent.verticalCenter; color: toolsRow.toneColour[toolsRow.card.tone] || PageKit.white(0.4) }
                                SizedText { objectName: "serviceState"; text: toolsRow.card.state || ""; color: toolsRow.toneColour[toolsRow.card.tone] || PageKit.white(0.4); size: 12.5 }
                            }
                        }
                    }
                    Item { width: 1; height: 12 }
                    HalfWords { objectName: "serviceAbout"; width: parent.width; text: toolsRow.card.about || ""; color: PageKit.white(0.55); size: 13.5}
                    Item { width: 1; height: 6; visible: serviceNote.visible }
                    HalfWords { id: serviceNote; objectName: "serviceNote"; visible: text.length > 0; width: parent.width; text: toolsRow.card.note || ""; color: PageKit.white(0.4); size: 12.5}
                    Item { width: 1; height: 6; visible: serviceProblem.visible }
                    HalfWords { id: serviceProblem; objectName: "serviceProblem"; visible: text.length > 0; width: parent.width; text: toolsRow.card.problem || ""; color: Graphite.bad; size: 12.5; maximumLineCount: 2; elide: Text.ElideRight }
                    Item { width: 1; height: 12 }
                    GraphiteButton {
                        id: toolsButton
                        objectName: "connectButton"
                        visible: toolsRow.card.hasButton === true
                        text: toolsRow.card.button || ""
                        prominent: toolsRow.card.prominent === true
                        enabled: toolsRow.card.enabled === true
                        PlainToolTip {
                            visible: toolsButton.hovered
                            text: toolsRow.card.tip || ""
                        }
                        onClicked: root.work.connectService(toolsRow.card.id)
                    }
                }
            }
        }
    }

    // What the page reads on this computer without a sign-in, and the switch of Claude's limits.
    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        visible: root.part === "connectors" && root.work !== null && root.work.loaded
        PageCard {
            id: localCard
            objectName: "onThisComputerCard"
            width: parent ? parent.width : 0
            padding: 24
            sidePadding: 26
            Column {
                width: localCard.width - 2 * localCard.sidePadding
                spacing: 6
                // The title, and at the card's other end where these come from.
                Item {
                    width: parent.width
                    height: localTitle.implicitHeight
                    WorkTitle { id: localTitle; text: "On this computer" }
                    SizedText { objectName: "localSourcesNote"; anchors.right: parent.right; anchors.baseline: localTitle.baseline; width: Math.min(implicitWidth, parent.width - localTitle.implicitWidth - 12); elide: Text.ElideRight; text: "Read directly, nothing to sign in"; color: PageKit.white(0.4); size: 13.5 }
                }
                // The local sources, then Claude's limits, in two columns of equal width, 28 apart:
                // each a tinted symbol tile, its title over its detail, and what it found (or the
                // limits' switch) at its right.
                Grid {
                    id: sourceGrid
                    objectName: "sourceGrid"
                    width: parent.width
                    columns: 2
                    columnSpacing: 28
                    readonly property real cellWidth: Math.floor((width - columnSpacing) / 2)
                    Repeater {
                        objectName: "sourceRows"
                        model: root.work ? root.work.sources : []
                        SourceCell {
                            id: sourceCell
                            objectName: "sourceCell"
                            required property var modelData
                            width: sourceGrid.cellWidth
                            symbol: modelData.symbol
                            on: modelData.found
                            title: modelData.title
                            detail: modelData.detail
                            SizedText {
                                objectName: "sourceFound"
                                text: sourceCell.modelData.status !== undefined ? sourceCell.modelData.status : sourceCell.modelData.found ? "Found" : "Not found"
                                color: sourceCell.modelData.found ? Graphite.good : PageKit.white(0.4)
                                size: 12.5; font.weight: Font.Medium
                            }
                        }
                    }
                    SourceCell {
                        objectName: "sourceCell"
                        detailName: "limitsSwitchDetail"
                        width: sourceGrid.cellWidth
                        symbol: "gauge.with.needle"
                        on: root.work !== null && root.work.limitsSwitch.on === true
                        title: "Claude's limits"
                        detail: root.work ? root.work.limitsSwitch.detail || "" : ""
                        GraphiteButton {
                            id: limitsButton
                            objectName: "limitsSwitchButton"
                            controlSize: Graphite.Small
                            text: root.work ? root.work.limitsSwitch.button : ""
                            PlainToolTip {
                                visible: limitsButton.hovered
                                text: root.work ? root.work.limitsSwitch.tip : ""
                            }
                            onClicked: {
                                if (!root.work) return
                                if (root.work.limitsSwitch.on) root.work.turnOffLimits()
                                else root.askLimits("connectors")
                            }
                        }
                    }
                }
                Words {
                    objectName: "limitsSwitchProblem"
                    visible: text.length > 0
                    width: parent.width
                    text: root.work ? root.work.limitsSwitch.problem : ""
                    color: PageKit.statusRed
                    font.pixelSize: 13
                }
            }
        }
    }

    // A failure (a stop that didn't go), over the bottom of the window: it moves nothing on the
    // page, so every Stop stays under the pointer that clicked it.
    Popup {
        id: problemCard
        objectName: "problemCard"
        parent: Overlay.overlay
        visible: root.onScreen && root.work !== null && root.work.problem.length > 0
        closePolicy: Popup.NoAutoClose
        width: Math.min(640, parent ? parent.width - 48 : 0)
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? parent.height - height - 24 : 0
        padding: 16
        background: Rectangle {
            radius: 14
            color: Graphite.raised
            border.color: Graphite.edge
        }
        Row {
            spacing: 12
            Words {
                objectName: "problemText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, problemCard.availableWidth - 12 - problemButtons.width)
                text: root.work ? root.work.problem : ""
                color: PageKit.statusAmber
                font.pixelSize: 14
            }
            Row {
                id: problemButtons
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                // An agent or a server still running after its stop: Force, which asks first.
                GraphiteButton {
                    objectName: "forceStopButton"
                    visible: root.work !== null && root.work.canForce
                    text: "Force it"
                    onClicked: {
                        const plan = root.work.askForce()
                        root.asking = plan && plan.title ? plan : null
                    }
                }
                GraphiteButton { text: "OK"; onClicked: root.work.clearProblem() }
            }
        }
    }

    Dialog {
        id: confirm
        objectName: "confirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: root.asking !== null
        // The title names a process or an agent: plain text, never markup. Stops are destructive;
        // turning on Claude's limits is not.
        header: Label {
            objectName: "confirmTitle"
            text: root.asking ? root.asking.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            padding: 16
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Label { objectName: "confirmDetail"; width: 420; text: root.asking ? root.asking.detail : ""; textFormat: Text.PlainText; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            Button {
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                objectName: "confirmButton"
                text: root.asking ? root.asking.button : ""
                DialogButtonBox.buttonRole: root.asking && root.asking.destructive === false ? DialogButtonBox.AcceptRole : DialogButtonBox.DestructiveRole
                onClicked: {
                    if (root.work) root.work.confirm()
                    root.asking = null
                }
            }
            Button { objectName: "cancelButton"; text: root.asking && root.asking.cancel ? root.asking.cancel : "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole; onClicked: { root.asking = null; if (root.work) root.work.cancel() }
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter } }
        }
        onClosed: { if (root.asking !== null) { root.asking = null; if (root.work) root.work.cancel() } }
    }
}
