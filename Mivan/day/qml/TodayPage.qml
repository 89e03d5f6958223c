import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Brief
import Mivel.Onboarding

// The dashboard's today page over the day area's TodayModel (`today`): the header (the weather
// line, the weekday and date, the day's load, the orb that opens the panel), then the day card
// (its plan button and plan bar, the all-day events, the timeline of the day's busy events side
// by side where they overlap, with the now line, the next event's countdown and Join, the
// proposed blocks dashed, and the free time left) beside the needs-you card (what waits on the
// user, each settled from its row, and under the rows the day's suggestions, `yourDay`,
// TodayYourDay.qml, whose "Plan it" opens the day card's plan) and the coming-up card (the next
// trip and the parcels on their way). A card
// without data is left out; without calendar access the day card says how to allow it. Text
// from calendars, tasks and promises is plain text. The page is always on the dark dashboard.
SectionScroll {
    id: root

    property var today: null // TodayModel
    property var overview: null // OverviewModel (Mivel.Overview): the summary line and the section summaries
    property var stats: null // StatCards: the stat cards over the overview's summaries
    // The stat cards; without their model, each summary's own figure and detail.
    readonly property var statCards: stats !== null ? stats.cards
        : (overview !== null ? overview.cards.map(c => ({
            section: c.section, name: c.heading, title: c.title, tint: c.tint, state: c.state,
            headline: [{ text: c.value, tone: "text" }], headlineText: c.value,
            comparison: c.detail.length > 0 ? [{ text: c.detail, tone: "muted" }] : [],
            comparisonText: c.detail, extra: "", tripProgress: -1, detail: c.detail })) : [])
    property string focusKey: ""
    // Whether the dashboard is lively (its live drawings move without the pointer on them), and
    // the dictation whose listening the orb's halo shows (null: none).
    property bool lively: false
    property var dictation: null
    // The day's suggestions (the morning window's one model, from the root; null: no box) and
    // the review sheet its learning period opens.
    property var yourDay: null
    property url yourDayReview

    readonly property bool loaded: today !== null && today.loaded
    readonly property bool blocked: today !== null && today.calendarBlocked

    objectName: "todayPage"

    // "plan" opens the plan bar; the page's other places are on it from the start.
    function takeFocus() {
        if (focusKey === "plan" && today !== null && loaded && !today.planOpen)
            today.openPlan()
        if (focusKey === "plan" ? loaded : focusKey.length > 0)
            focusKey = ""
    }
    onFocusKeyChanged: takeFocus()
    onLoadedChanged: takeFocus()
    Component.onCompleted: takeFocus()

    // ---- header ----
    Arrive {
        index: 0
        shown: root.shown
        width: parent ? parent.width : 0
        height: header.implicitHeight
        // The day's weather behind the header: rain, frost or haze; nothing on a clear day.
        WeatherGlass {
            id: headerGlass
            objectName: "headerWeather"
            readonly property var weather: root.today ? root.today.weather : ({})
            anchors.fill: parent
            anchors.margins: -12
            radius: 24
            visible: weather.now !== undefined && look !== WeatherLook.Clear
            look: weather.now !== undefined ? WeatherLook.look(weather) : WeatherLook.Clear
        }
        RowLayout {
            id: header
            width: parent.width
            spacing: 20
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                // The weather line comes and goes with a critically damped spring of half a
                // second, and at once when the desktop asks for reduced motion.
                Item {
                    id: weatherSlot
                    objectName: "weatherSlot"
                    property real shownHeight: weatherLine.text.length > 0 ? weatherLine.implicitHeight : 0
                    Behavior on shownHeight {
                        enabled: !Appearance.reduceMotion
                        // Response 0.5 s, damping fraction 1: a stiffness of (2π / 0.5)² and a
                        // damping of 2·(2π / 0.5) per second, in Qt's 16 ms steps.
                        SpringAnimation { spring: 2.527; damping: 0.402; epsilon: 0.01 }
                    }
                    visible: shownHeight > 0.5
                    clip: true
                    implicitWidth: weatherLine.implicitWidth
                    Layout.preferredHeight: shownHeight
                    SizedText {
                        id: weatherLine
                        objectName: "weatherLine"
                        text: root.today ? root.today.weatherLine : ""
                        size: 12.5
                        color: Graphite.textTertiary
                        HoverHandler { id: weatherHover }
                        PlainToolTip {
                            visible: weatherHover.hovered && text.length > 0
                            delay: 600
                            text: root.today ? root.today.weatherHelp : ""
                        }
                    }
                }
                // The date on one line, shrinking to no less than 60 % of its size when it
                // doesn't fit.
                Item {
                    objectName: "todayDate"
                    Layout.fillWidth: true
                    implicitWidth: dateRow.implicitWidth
                    implicitHeight: dateRow.implicitHeight * dateRow.scale
                    // Narrower still: cut at the header's edge rather than drawn under the orb.
                    clip: dateRow.implicitWidth * dateRow.scale > width + 0.5
                    Row {
                        id: dateRow
                        objectName: "todayDateRow"
                        spacing: 14
                        transformOrigin: Item.TopLeft
                        scale: implicitWidth > 0 && parent.width > 0 ? Math.max(0.6, Math.min(1, parent.width / implicitWidth)) : 1
                        Text {
                            objectName: "todayWeekday"
                            textFormat: Text.PlainText
                            text: root.today ? root.today.weekday : ""
                            font.pixelSize: 56
                            font.letterSpacing: -1.6
                            color: Graphite.text
                        }
                        Text {
                            anchors.baseline: parent.children[0].baseline
                            textFormat: Text.PlainText
                            text: root.today ? root.today.dateText : ""
                            font.pixelSize: 56
                            font.letterSpacing: -1.6
                            color: Graphite.textFaint
                        }
                    }
                }
                Text {
                    objectName: "overviewLine"
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: root.overview ? root.overview.summaryLine : ""
                    font.pixelSize: 14
                    color: Graphite.textSecondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            // What Mivel noticed about the user's days.
            Rectangle {
                id: noticedNote
                objectName: "noticedNote"
                readonly property var note: root.today ? root.today.noticed : ({})
                // The note it shows: the last one while it fades out.
                property var shownNote: ({})
                onNoteChanged: if (note.title !== undefined) shownNote = note
                Component.onCompleted: if (note.title !== undefined) shownNote = note
                // It fades in and out as the findings come and go.
                opacity: note.title !== undefined ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                Layout.preferredWidth: 330
                Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
                implicitHeight: noticedColumn.implicitHeight + 24
                radius: 13
                color: Theme.alpha(Graphite.accent, 0.11)
                border.width: 1
                border.color: Theme.alpha(Graphite.accentSoft, 0.26)
                Column {
                    id: noticedColumn
                    x: 16
                    y: 12
                    width: parent.width - 32
                    spacing: 4
                    SizedText {
                        objectName: "noticedHeading"
                        text: "Mivel noticed"
                        size: 12.5
                        font.weight: Font.DemiBold
                        color: Graphite.accentPale
                    }
                    Text {
                        objectName: "noticedTitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: noticedNote.shownNote.title || ""
                        font.pixelSize: 14
                        lineHeight: 1.1
                        color: Graphite.textBright
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: noticedNote.shownNote.basis || ""
                        font.pixelSize: 12
                        color: Graphite.textTertiary
                    }
                }
                HoverHandler { id: noticedHover }
                PlainToolTip {
                    visible: noticedHover.hovered
                    delay: 600
                    text: noticedNote.shownNote.help || ""
                }
            }
            // The orb: the panel. A violet glow, two tilted glass rings and the particle cloud,
            // which turns from a sphere into a circling swarm under the pointer, above "Ask
            // Mivel" and the key cap of the hot key the app registered.
            Item {
                id: orb
                objectName: "todayOrb"
                readonly property real size: 160
                readonly property bool hover: orbArea.containsMouse
                readonly property var spring: Motion.spring(0.45, 0.8)
                Layout.preferredWidth: 1.2 * size
                Layout.preferredHeight: size + 10 + caption.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: root.today ? root.today.orbHelp : "Ask Mivel"
                Accessible.onPressAction: root.today.openPanel()
                Item {
                    id: orbArea
                    width: 1.2 * orb.size
                    height: orb.size
                    property bool containsMouse: orbMouse.containsMouse
                    // The halo sends its two rings out while dictation listens.
                    MoodHalo {
                        id: halo
                        objectName: "orbHalo"
                        anchors.centerIn: parent
                        width: 200
                        height: 190
                        color: Graphite.accentSoft
                        listening: root.dictation !== null && root.dictation.listening === true
                    }
                    Shape {
                        objectName: "orbGlow"
                        anchors.centerIn: parent
                        readonly property real reach: 0.66 * orb.size
                        width: 2 * reach
                        height: 2 * reach
                        scale: orb.hover ? 1.14 : 1
                        opacity: orb.hover ? 1 : 0.30 / 0.45
                        Behavior on scale { NumberAnimation { duration: orb.spring.duration; easing.type: orb.spring.easingType } }
                        Behavior on opacity { NumberAnimation { duration: orb.spring.duration; easing.type: orb.spring.easingType } }
                        ShapePath {
                            strokeWidth: -1
                            fillGradient: RadialGradient {
                                centerX: orb.size * 0.66; centerY: orb.size * 0.66; centerRadius: orb.size * 0.66
                                focalX: orb.size * 0.66; focalY: orb.size * 0.66; focalRadius: 0
                                GradientStop { position: 0; color: Theme.alpha(Theme.violet, 0.45) }
                                GradientStop { position: 1; color: "transparent" }
                            }
                            startX: 0; startY: orb.size * 0.66
                            PathArc { x: orb.size * 1.32; y: orb.size * 0.66; radiusX: orb.size * 0.66; radiusY: orb.size * 0.66 }
                            PathArc { x: 0; y: orb.size * 0.66; radiusX: orb.size * 0.66; radiusY: orb.size * 0.66 }
                        }
                    }
                    Repeater {
                        model: [-24, 26]
                        Canvas {
                            id: ring
                            required property var modelData
                            objectName: "orbRing"
                            anchors.centerIn: parent
                            width: 1.18 * orb.size
                            height: 0.36 * orb.size
                            rotation: modelData
                            property real bright: orb.hover ? 0.32 : 0.18
                            Behavior on bright { NumberAnimation { duration: orb.spring.duration; easing.type: orb.spring.easingType } }
                            onBrightChanged: requestPaint()
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                const fade = ctx.createLinearGradient(0, 0, 0, height)
                                fade.addColorStop(0, Theme.alpha(Theme.primary, bright))
                                fade.addColorStop(1, Theme.alpha(Theme.primary, 0.02))
                                ctx.strokeStyle = fade
                                ctx.lineWidth = 1
                                ctx.beginPath()
                                ctx.ellipse(0.5, 0.5, width - 1, height - 1)
                                ctx.stroke()
                            }
                        }
                    }
                    // Still unless lively or under the pointer, and never on a page not shown, in
                    // an inactive window or under reduced motion.
                    ParticleField {
                        id: cloud
                        objectName: "orbCloud"
                        anchors.centerIn: parent
                        width: orb.size
                        height: orb.size
                        enabled: false
                        count: 640
                        dark: true
                        shape: orb.hover ? 4 : 0 // circling : sphere
                        paused: root.today === null
                                || root.today.orbPaused(Appearance.reduceMotion, orb.Window.active,
                                                        root.Design.pageOnScreen, root.lively, orb.hover)
                    }
                }
                Row {
                    id: caption
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: orb.size + 10
                    spacing: 6
                    SizedText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Ask Mivel"
                        size: 11.5
                        font.weight: Font.DemiBold
                        color: orb.hover ? Graphite.text : Graphite.textSecondary
                        Behavior on color { ColorAnimation { duration: orb.spring.duration } }
                    }
                    Rectangle {
                        objectName: "orbKeyCap"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: keyCapText.text.length > 0
                        width: keyCapText.implicitWidth + 10
                        height: keyCapText.implicitHeight + 4
                        radius: 5
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.alpha(Graphite.textTertiary, 0.6)
                        Text {
                            id: keyCapText
                            objectName: "orbKeyCapText"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: root.today ? root.today.keyCap : ""
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: Graphite.textTertiary
                        }
                    }
                }
                MouseArea {
                    id: orbMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.today.openPanel()
                }
                PlainToolTip {
                    objectName: "orbHelp"
                    visible: orbMouse.containsMouse
                    delay: 600
                    text: root.today ? root.today.orbHelp : ""
                }
            }
        }
    }

    // ---- the stat cards: one per section summary, each opening its section ----
    Loader {
        objectName: "overviewHolder"
        width: parent ? parent.width : 0
        active: root.overview !== null
        sourceComponent: GridLayout {
            objectName: "overviewCards"
            width: parent ? parent.width : 0
            columns: Math.max(1, Math.min(4, Math.floor((width + 16) / (232 + 16))))
            columnSpacing: 16
            rowSpacing: 16
            Repeater {
                model: root.statCards
                delegate: Item {
                    id: holder
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 232
                    Layout.preferredHeight: card.implicitHeight
                    Arrive {
                        anchors.fill: parent
                        index: holder.index + 1
                        shown: root.shown
                        StatCard {
                            id: card
                            objectName: "overviewCard_" + holder.modelData.section
                            width: holder.width
                            height: holder.height
                            card: holder.modelData
                            tint: holder.modelData.tint
                            shown: root.shown
                            artWidth: root.stats !== null ? root.stats.artWidth(width) : Math.max(78, Math.min(112, 0.33 * width))
                            onOpen: root.stats !== null ? root.stats.open(holder.modelData.section) : root.overview.open(holder.modelData.section)
                        }
                    }
                }
            }
        }
    }

    // ---- the lower row ----
    Arrive {
        objectName: "lowerRow"
        index: 5
        shown: root.shown
        width: parent ? parent.width : 0
        height: 520
        RowLayout {
            anchors.fill: parent
            spacing: 16

            // The day card.
            PageCard {
                id: dayCard
                objectName: "dayCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 24
                padding: 24
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 10
                    // The load line beside the heading where it fits whole, under it where not.
                    GridLayout {
                        id: dayHead
                        readonly property bool oneRow: !loadLine.visible
                                                       || dayHeading.implicitWidth + loadLine.implicitWidth + planButton.implicitWidth
                                                          + 2 * columnSpacing <= width
                        Layout.fillWidth: true
                        columns: 3
                        columnSpacing: 12
                        rowSpacing: 4
                        Text {
                            id: dayHeading
                            Layout.row: 0
                            Layout.column: 0
                            textFormat: Text.PlainText
                            text: "Your day"
                            font.pixelSize: 19
                            font.weight: Font.DemiBold
                            color: Graphite.text
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        SizedText {
                            id: loadLine
                            objectName: "loadLine"
                            Layout.row: dayHead.oneRow ? 0 : 1
                            Layout.column: dayHead.oneRow ? 1 : 0
                            Layout.columnSpan: dayHead.oneRow ? 1 : 3
                            Layout.fillWidth: true
                            visible: root.loaded && !root.blocked
                            text: root.today ? root.today.loadLine : ""
                            size: 13.5
                            color: PageKit.white(0.4)
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Item {
                            Layout.row: 0
                            Layout.column: 1
                            Layout.fillWidth: true
                            visible: !dayHead.oneRow || !loadLine.visible
                        }
                        GraphiteButton {
                            id: planButton
                            objectName: "planButton"
                            Layout.row: 0
                            Layout.column: 2
                            visible: root.loaded && !root.blocked
                            controlSize: Graphite.Small
                            text: root.today && root.today.planOpen ? "Hide plan" : "Plan my day"
                            ToolTip.visible: hovered
                            ToolTip.text: "Mivel fits your to-dos into the free time, around lunch and your meetings"
                            onClicked: root.today.togglePlan()
                        }
                    }

                    // No brief yet.
                    LoadingRows {
                        objectName: "dayLoading"
                        visible: !root.loaded
                    }

                    // The calendars can't be read.
                    Column {
                        objectName: "calendarPrompt"
                        visible: root.blocked
                        Layout.fillWidth: true
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            text: "Mivel can't see your calendar yet."
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Graphite.text
                        }
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            text: root.today && root.today.calendarNotAsked
                                  ? "Mivel reads the calendar folders khal and vdirsyncer use (" + root.today.calendarFolders
                                    + ") to show your day here. You can change this in Settings › General, under Calendars & Reminders."
                                  : "Allow Mivel to read your calendars in Settings › General, under Calendars & Reminders, and your day shows here."
                            font.pixelSize: 13
                            color: Graphite.textTertiary
                        }
                        // "Open Settings" goes under "Allow calendar access" in a narrow card.
                        Flow {
                            width: parent.width
                            spacing: 8
                            GraphiteButton {
                                objectName: "allowCalendar"
                                visible: root.today !== null && root.today.calendarNotAsked
                                prominent: true
                                text: "Allow calendar access"
                                onClicked: root.today.allowCalendar()
                            }
                            GraphiteButton {
                                objectName: "openCalendarSettings"
                                prominent: !(root.today !== null && root.today.calendarNotAsked)
                                text: "Open Settings"
                                onClicked: root.today.openCalendarSettings()
                            }
                        }
                    }

                    // The plan bar.
                    Rectangle {
                        objectName: "planBar"
                        visible: root.loaded && !root.blocked && root.today.planOpen
                        Layout.fillWidth: true
                        implicitHeight: planColumn.implicitHeight + 18
                        radius: 12
                        color: PageKit.white(0.04)
                        border.width: 1
                        border.color: PageKit.white(0.10)
                        ColumnLayout {
                            id: planColumn
                            x: 12
                            y: 9
                            width: parent.width - 24
                            spacing: 6
                            // In a narrow card the buttons go under the lines, so the title reads whole. The
                            // width alone decides, so the buttons don't move while the user uses them.
                            GridLayout {
                                id: planHead
                                readonly property bool stacked: planColumn.width < 460
                                Layout.fillWidth: true
                                columns: 4
                                columnSpacing: 10
                                rowSpacing: 8
                                Symbol {
                                    Layout.row: 0
                                    Layout.column: 0
                                    name: root.today && root.today.planAdded ? "checkmark.circle.fill" : "calendar.badge.clock"
                                    size: 14
                                    color: root.today && root.today.planAdded ? Graphite.good : Graphite.textTertiary
                                }
                                ColumnLayout {
                                    Layout.row: 0
                                    Layout.column: 1
                                    Layout.columnSpan: planHead.stacked ? 2 : 1
                                    Layout.fillWidth: true
                                    spacing: 1
                                    // Each takes a second line rather than lose its end.
                                    CutText {
                                        id: planTitleText
                                        objectName: "planTitle"
                                        Layout.fillWidth: true
                                        text: root.today ? root.today.planTitle : ""
                                        font.pixelSize: 13
                                        font.weight: Font.Medium
                                        color: Graphite.text
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                    }
                                    SizedText {
                                        objectName: "planDetail"
                                        Layout.fillWidth: true
                                        text: root.today ? root.today.planDetail : ""
                                        elide: Text.ElideRight
                                        size: 11.5
                                        color: Graphite.textTertiary
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                    }
                                }
                                Row {
                                    id: planButtons
                                    objectName: "planButtons"
                                    Layout.row: planHead.stacked ? 1 : 0
                                    Layout.column: planHead.stacked ? 1 : 2
                                    Layout.columnSpan: planHead.stacked ? 3 : 1
                                    Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                                    spacing: 10
                                    GraphiteButton {
                                        objectName: "addToCalendar"
                                        visible: root.today !== null && root.today.planHasBlocks && !root.today.planAdded
                                        enabled: root.today !== null && !root.today.planBusy
                                        prominent: true
                                        controlSize: Graphite.Small
                                        text: "Add to calendar"
                                        ToolTip.visible: hovered
                                        ToolTip.text: "Nothing changes until you do"
                                        onClicked: root.today.addToCalendar()
                                    }
                                    GraphiteButton {
                                        objectName: "undoPlan"
                                        visible: root.today !== null && root.today.planAdded
                                        enabled: root.today !== null && !root.today.planBusy
                                        controlSize: Graphite.Small
                                        text: "Undo"
                                        onClicked: root.today.undoPlan()
                                    }
                                }
                                GraphiteButton {
                                    objectName: "closePlan"
                                    Layout.row: 0
                                    Layout.column: 3
                                    Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
                                    controlSize: Graphite.Small
                                    symbol: "xmark"
                                    text: ""
                                    Accessible.name: "Hide the plan"
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Hide the plan"
                                    onClicked: root.today.closePlan()
                                }
                            }
                            SizedText {
                                objectName: "planProblem"
                                visible: text.length > 0
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: root.today ? root.today.planProblem : ""
                                size: 11.5
                                color: Graphite.bad
                            }
                        }
                    }

                    // All-day events: the first three as chips, then how many more.
                    RowLayout {
                        objectName: "allDayRow"
                        visible: root.loaded && !root.blocked && root.today.allDay.length > 0
                        Layout.fillWidth: true
                        spacing: 6
                        SizedText {
                            Layout.preferredWidth: root.today && root.today.twelveHour ? 70 : 50
                            text: "all day"
                            size: 11.5
                            color: Graphite.textTertiary
                        }
                        Repeater {
                            model: root.today ? root.today.allDay.slice(0, 3) : []
                            delegate: Rectangle {
                                id: chip
                                required property var modelData
                                objectName: "allDayChip"
                                Layout.maximumWidth: implicitWidth
                                Layout.fillWidth: true
                                radius: 7
                                color: PageKit.white(0.06)
                                implicitWidth: chipRow.implicitWidth + 18
                                implicitHeight: chipRow.implicitHeight + 8
                                Row {
                                    id: chipRow
                                    x: 9
                                    width: parent.width - 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 6
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 6; height: 6; radius: 3
                                        color: PageKit.colour(chip.modelData.tint)
                                    }
                                    Text {
                                        objectName: "allDayTitle"
                                        width: Math.min(implicitWidth, chipRow.width - 12)
                                        textFormat: Text.PlainText
                                        text: chip.modelData.title
                                        font.pixelSize: 12
                                        font.weight: Font.Medium
                                        color: Graphite.text
                                        elide: Text.ElideRight
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: "All day: " + text
                                    }
                                }
                                HoverHandler { id: chipHover }
                                PlainToolTip {
                                    visible: chipHover.hovered && chip.modelData.help.length > 0
                                    delay: 600
                                    text: chip.modelData.help
                                }
                            }
                        }
                        Text {
                            objectName: "allDayMore"
                            visible: root.today !== null && root.today.allDay.length > 3
                            textFormat: Text.PlainText
                            text: root.today ? "+" + (root.today.allDay.length - 3) : ""
                            font.pixelSize: 12
                            color: Graphite.textTertiary
                        }
                        Item { Layout.fillWidth: true }
                    }

                    // No timed events and nothing suggested.
                    SizedText {
                        objectName: "nothingToday"
                        visible: root.loaded && !root.blocked && root.today.events.length === 0
                                 && root.today.suggestions.length === 0 && root.today.planBlocks.length === 0
                        Layout.bottomMargin: 4
                        text: "Nothing on your calendar today"
                        size: 12.5
                        color: Graphite.textMuted
                    }

                    // The timeline.
                    Flickable {
                        id: timeline
                        objectName: "timeline"
                        visible: root.loaded && !root.blocked
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentWidth: width
                        contentHeight: root.today ? root.today.timelineHeight + 12 : 0
                        boundsBehavior: Flickable.StopAtBounds
                        // A flat page shows the same part of the day without scrolling.
                        interactive: !root.Design.flat
                        // Wider for a clock with AM and PM.
                        readonly property real gutter: root.today && root.today.twelveHour ? 78 : 58
                        // The id of the event under the pointer (empty: none).
                        property string hovered: ""
                        readonly property real lane: width - gutter - 4
                        // The now line in view, 1.2 hours below the top, each time the page is
                        // shown; the clock moving on doesn't scroll it.
                        function scrollToNow() {
                            if (root.today && root.today.nowY > 0)
                                contentY = Math.max(0, Math.min(root.today.nowY - 1.2 * 54, contentHeight - height))
                        }
                        readonly property bool pageShown: root.Design.pageOnScreen
                        onPageShownChanged: if (pageShown) scrollToNow()
                        Component.onCompleted: scrollToNow()
                        // Fading in over the top 10 and out over the bottom 18 (the fade needs the
                        // scene graph's shaders; the software renderer draws the plain edges).
                        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software && width > 0 && height > 0
                        layer.effect: OpacityMaskEffect {
                            maskSource: Rectangle {
                                width: timeline.width
                                height: timeline.height
                                gradient: Gradient {
                                    GradientStop { position: 0; color: "transparent" }
                                    GradientStop { position: Math.min(1, 10 / Math.max(timeline.height, 1)); color: Theme.shadowAt(1) }
                                    GradientStop { position: Math.max(0, 1 - 18 / Math.max(timeline.height, 1)); color: Theme.shadowAt(1) }
                                    GradientStop { position: 1; color: "transparent" }
                                }
                            }
                        }

                        Repeater {
                            model: root.today ? root.today.hours : []
                            delegate: Item {
                                required property var modelData
                                y: modelData.y + 6
                                width: timeline.width
                                // The now line's time takes the place of an hour's label next to it.
                                SizedText {
                                    objectName: "hourLabel"
                                    // Shown whole or not at all: none is cut by the timeline's edges.
                                    readonly property real labelTop: parent.y + y
                                    visible: !(root.today.nowY >= 0 && Math.abs(parent.modelData.y - root.today.nowY) < 14)
                                             && labelTop >= timeline.contentY - 0.5
                                             && labelTop + height <= timeline.contentY + timeline.height + 0.5
                                    y: Math.max(-parent.y, -7)
                                    width: timeline.gutter - 8
                                    text: parent.modelData.label
                                    size: 11.5
                                    color: Graphite.textTertiary
                                }
                                Rectangle { x: timeline.gutter; width: timeline.lane; height: 1; color: PageKit.white(0.06) }
                            }
                        }

                        // The free stretches, labelled between the events.
                        Repeater {
                            model: root.today ? root.today.freeGaps : []
                            delegate: SizedText {
                                required property var modelData
                                objectName: "freeGap"
                                x: timeline.gutter
                                y: modelData.labelY - 8 + 6
                                width: timeline.lane
                                height: 16 // the stretch keeps 8 above and below its place free
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: modelData.text
                                size: 11.5
                                color: PageKit.white(0.4)
                            }
                        }

                        Repeater {
                            model: root.today ? root.today.events : []
                            delegate: Rectangle {
                                id: block
                                required property var modelData
                                objectName: "event_" + modelData.id
                                readonly property real laneWidth: timeline.lane / modelData.columns
                                x: timeline.gutter + modelData.column * laneWidth + 2
                                y: modelData.y + 6
                                width: laneWidth - 4
                                height: modelData.height - 2
                                radius: 8
                                clip: true
                                opacity: modelData.past ? 0.5 : 1
                                // The next event in amber; the others faint white, brighter under the pointer.
                                color: modelData.next ? Theme.alpha(Graphite.amber, 0.09)
                                                      : PageKit.white(timeline.hovered === modelData.id ? 0.10 : 0.06)
                                border.width: 1
                                border.color: modelData.next ? Theme.alpha(Graphite.amber, 0.55) : PageKit.white(0.07)
                                // Under the block's film, so the now line passes under the event.
                                Rectangle {
                                    objectName: "eventBase"
                                    z: -1
                                    anchors.fill: parent
                                    radius: parent.radius
                                    color: Graphite.sheet
                                }
                                // The calendar's tint, a bar down the leading edge, the block's full
                                // height: the leading 3 points of the block's own rounded shape, so
                                // its ends follow the block's corners (no mask on the software
                                // renderer: a rounded rectangle cut by a clip).
                                Item {
                                    objectName: "tintBar"
                                    width: 3
                                    height: parent.height
                                    clip: true
                                    Rectangle {
                                        width: block.width
                                        height: block.height
                                        radius: block.radius
                                        color: PageKit.colour(block.modelData.tint)
                                    }
                                }
                                // The whole block: hovering shows its card, a click opens the calendar app.
                                MouseArea {
                                    objectName: "eventArea"
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: root.today && root.today.canOpenCalendar ? Qt.PointingHandCursor : Qt.ArrowCursor
                                    onContainsMouseChanged: {
                                        if (containsMouse)
                                            timeline.hovered = block.modelData.id
                                        else if (timeline.hovered === block.modelData.id)
                                            timeline.hovered = ""
                                    }
                                    onClicked: root.today.openCalendar()
                                }
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.title + ", " + modelData.time
                                                 + (modelData.zone.length > 0 ? " (" + modelData.zone + ")" : "")
                                                 + (modelData.countdown.length > 0 ? ", " + modelData.countdown : "")
                                                 + (modelData.dip ? ", likely dip" : "")
                                // The title with the next event's countdown at its far end, the times,
                                // place and dip under it once the block has room, and Join under those.
                                Column {
                                    id: eventLines
                                    objectName: "eventLines"
                                    readonly property real pad: block.height >= 30 ? 5 : 2
                                    x: 11
                                    y: pad
                                    width: block.width - 19
                                    spacing: 1
                                    Item {
                                        width: parent.width
                                        height: Math.max(titleText.height, countdownText.visible ? countdownText.height : 0)
                                        SizedText {
                                            id: titleText
                                            objectName: "eventTitle"
                                            width: parent.width - (countdownText.visible ? countdownText.width + 6 : 0)
                                            text: block.modelData.title
                                            // Cut, it shows whole in the block's card: a tip of its
                                            // own would take the pointer from the card.
                                            tipWhenCut: false
                                            size: 12.5
                                            font.weight: block.modelData.next ? Font.DemiBold : Font.Medium
                                            color: Graphite.text
                                            wrapMode: Text.Wrap
                                            // Two lines in a tall block, as long as the times and Join
                                            // keep their room under them.
                                            maximumLineCount: {
                                                if (block.height <= 56)
                                                    return 1
                                                const line = fontMetrics.height
                                                const under = (block.height >= 34 ? detailLine.implicitHeight + 1 : 0)
                                                              + (block.modelData.join ? joinButton.implicitHeight + 3 : 0)
                                                const room = block.height - 2 * eventLines.pad - under
                                                return room >= 2 * line ? 2 : 1
                                            }
                                            FontMetrics {
                                                id: fontMetrics
                                                font: titleText.font
                                            }
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            id: countdownText
                                            objectName: "eventCountdown"
                                            visible: text.length > 0
                                            anchors.right: parent.right
                                            anchors.baseline: titleText.baseline
                                            textFormat: Text.PlainText
                                            text: block.modelData.countdown
                                            font.pixelSize: 11
                                            font.weight: Font.Medium
                                            color: Graphite.amber
                                        }
                                    }
                                    Row {
                                        id: detailLine
                                        objectName: "eventDetail"
                                        visible: block.height >= 34
                                        width: parent.width
                                        Text {
                                            width: Math.min(implicitWidth, parent.width - (dipText.visible ? dipText.implicitWidth : 0))
                                            textFormat: Text.PlainText
                                            text: block.modelData.time
                                                  + (block.modelData.place.length > 0 ? " · " + block.modelData.place : "")
                                            font.pixelSize: 11
                                            color: Graphite.textTertiary
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            id: dipText
                                            objectName: "eventDip"
                                            visible: block.modelData.dip
                                            textFormat: Text.PlainText
                                            text: " · likely dip"
                                            font.pixelSize: 11
                                            color: Graphite.warn
                                        }
                                    }
                                    Item {
                                        visible: joinButton.visible
                                        width: 1
                                        height: 2 // with the column's 1, 3 above Join
                                    }
                                    GraphiteButton {
                                        id: joinButton
                                        objectName: "join"
                                        visible: block.modelData.join
                                        prominent: true
                                        controlSize: Graphite.Small
                                        text: "Join"
                                        onClicked: root.today.join(block.modelData.id)
                                    }
                                }
                            }
                        }

                        // The energy planner's suggestions: a focus block at a better time, or
                        // a new one in the day's best stretch, dashed in amber with two buttons.
                        Repeater {
                            model: root.today ? root.today.suggestions : []
                            delegate: Item {
                                id: suggestion
                                required property var modelData
                                objectName: "suggestion_" + modelData.kind
                                x: timeline.gutter + 2
                                y: modelData.y + 7
                                width: timeline.lane - 4
                                height: modelData.height - 2
                                Accessible.role: Accessible.Grouping
                                Accessible.name: "Suggestion: " + modelData.title + ", " + modelData.detail
                                Shape {
                                    anchors.fill: parent
                                    ShapePath {
                                        strokeColor: Theme.alpha(Graphite.amber, 0.5)
                                        strokeWidth: 1
                                        strokeStyle: ShapePath.DashLine
                                        dashPattern: [4, 3]
                                        fillColor: Theme.alpha(Graphite.amber, 0.06)
                                        startX: 0; startY: 0
                                        PathLine { x: suggestion.width; y: 0 }
                                        PathLine { x: suggestion.width; y: suggestion.height }
                                        PathLine { x: 0; y: suggestion.height }
                                        PathLine { x: 0; y: 0 }
                                    }
                                }
                                Column {
                                    x: 9
                                    y: 6
                                    width: parent.width - 18
                                    spacing: 4
                                    CutText {
                                        width: parent.width
                                        text: suggestion.modelData.title
                                        font.pixelSize: 13
                                        font.weight: Font.Medium
                                        color: Graphite.text
                                        Accessible.ignored: true // in the suggestion's own name
                                    }
                                    CutText {
                                        width: parent.width
                                        text: suggestion.modelData.detail
                                        font.pixelSize: 11
                                        color: Graphite.textSecondary
                                        Accessible.ignored: true
                                    }
                                    Row {
                                        spacing: 6
                                        topPadding: 2
                                        GraphiteButton {
                                            id: keepButton
                                            objectName: "suggestionKeep"
                                            controlSize: Graphite.Small
                                            enabled: !root.today.suggestionBusy
                                            text: suggestion.modelData.keep
                                            PlainToolTip {
                                                visible: keepButton.hovered
                                                text: suggestion.modelData.keepHelp
                                            }
                                            onClicked: suggestion.modelData.kind === "move"
                                                       ? root.today.keepSuggestion(suggestion.modelData.id)
                                                       : root.today.dismissSuggestion(suggestion.modelData.id)
                                        }
                                        GraphiteButton {
                                            id: actButton
                                            objectName: "suggestionAct"
                                            controlSize: Graphite.Small
                                            prominent: true
                                            enabled: !root.today.suggestionBusy
                                            text: suggestion.modelData.act
                                            PlainToolTip {
                                                visible: actButton.hovered
                                                text: suggestion.modelData.actHelp
                                            }
                                            onClicked: root.today.acceptSuggestion(suggestion.modelData.id)
                                        }
                                    }
                                }
                            }
                        }

                        // The proposed blocks, dashed, over the suggestions.
                        Repeater {
                            model: root.today ? root.today.planBlocks : []
                            delegate: Item {
                                id: ghost
                                required property var modelData
                                objectName: "ghost"
                                x: timeline.gutter + 2
                                y: modelData.y + 6
                                width: timeline.lane - 4
                                height: modelData.height - 2
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Proposed: " + modelData.title + ", " + modelData.time
                                // White, dashed, on a faint white fill; the to-do's or the
                                // promise's symbol before its title, and why it goes there.
                                // Over a suggestion it lies on top and hides what is under it.
                                Rectangle {
                                    objectName: "ghostBase"
                                    anchors.fill: parent
                                    radius: 8
                                    visible: (root.today ? root.today.suggestions : []).some(
                                                 s => s.y < ghost.modelData.y + ghost.modelData.height && ghost.modelData.y < s.y + s.height)
                                    color: Graphite.sheet
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 8
                                    color: PageKit.white(0.06)
                                }
                                Shape {
                                    anchors.fill: parent
                                    ShapePath {
                                        strokeColor: PageKit.white(0.5)
                                        strokeWidth: 1
                                        strokeStyle: ShapePath.DashLine
                                        dashPattern: [4, 3]
                                        fillColor: "transparent"
                                        startX: 8; startY: 0.5
                                        PathLine { x: ghost.width - 8; y: 0.5 }
                                        PathArc { x: ghost.width - 0.5; y: 8; radiusX: 7.5; radiusY: 7.5 }
                                        PathLine { x: ghost.width - 0.5; y: ghost.height - 8 }
                                        PathArc { x: ghost.width - 8; y: ghost.height - 0.5; radiusX: 7.5; radiusY: 7.5 }
                                        PathLine { x: 8; y: ghost.height - 0.5 }
                                        PathArc { x: 0.5; y: ghost.height - 8; radiusX: 7.5; radiusY: 7.5 }
                                        PathLine { x: 0.5; y: 8 }
                                        PathArc { x: 8; y: 0.5; radiusX: 7.5; radiusY: 7.5 }
                                    }
                                }
                                Column {
                                    x: 9
                                    y: 6
                                    width: parent.width - 18
                                    height: parent.height - 12
                                    clip: true
                                    spacing: 4
                                    Row {
                                        width: parent.width
                                        spacing: 6
                                        Symbol {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: ghost.modelData.symbol
                                            size: 10
                                            color: Graphite.textTertiary
                                        }
                                        SizedText {
                                            objectName: "ghostTitle"
                                            width: parent.width - 16
                                            text: ghost.modelData.title
                                            size: 12.5
                                            font.weight: Font.Medium
                                            color: Graphite.text
                                            elide: Text.ElideRight
                                        }
                                    }
                                    Text {
                                        objectName: "ghostWhy"
                                        width: parent.width
                                        visible: text.length > 0
                                        textFormat: Text.PlainText
                                        text: ghost.modelData.why
                                        font.pixelSize: 11
                                        color: Graphite.textTertiary
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }

                        // Now: an amber line with a soft glow, a dot at its start and the time in
                        // the gutter; it runs under the events, never through their lines.
                        Item {
                            objectName: "nowLine"
                            z: -1
                            visible: root.today !== null && root.today.nowY >= 0
                            y: (root.today ? root.today.nowY : 0) + 6
                            width: timeline.width
                            Rectangle {
                                x: timeline.gutter - 4
                                y: -2.75
                                width: timeline.lane + 2 // to the events' far edge
                                height: 5.5
                                radius: 2.75
                                color: Theme.alpha(Graphite.amber, 0.18)
                            }
                            Rectangle {
                                x: timeline.gutter - 4
                                y: -0.75
                                width: timeline.lane + 2
                                height: 1.5
                                color: Graphite.amber
                            }
                            Rectangle {
                                x: timeline.gutter - 8
                                y: -4
                                width: 8; height: 8; radius: 4
                                color: Graphite.amber
                            }
                            Text {
                                objectName: "nowTime"
                                y: -7
                                width: timeline.gutter - 10
                                textFormat: Text.PlainText
                                text: root.today ? root.today.nowLabel : ""
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: Graphite.amber
                                elide: Text.ElideRight
                            }
                        }

                        // The hovered event's card: below its block when 124 points fit under it in
                        // view, else 124 points above its top, never above the part in view.
                        Rectangle {
                            id: eventCard
                            objectName: "eventCard"
                            readonly property real room: 124
                            // Read out whole, as a tooltip.
                            Accessible.role: Accessible.ToolTip
                            Accessible.name: !shownEvent ? "" : [shownEvent.title, shownEvent.range,
                                shownEvent.zone.length > 0 ? shownEvent.zone + " there" : "", shownEvent.place,
                                shownEvent.video ? "Video call" : ""].filter(t => t.length > 0).join(", ")
                            readonly property var shownEvent: {
                                const list = root.today ? root.today.events : []
                                for (let i = 0; i < list.length; ++i)
                                    if (list[i].id === timeline.hovered)
                                        return list[i]
                                return null
                            }
                            visible: shownEvent !== null
                            readonly property real laneWidth: shownEvent ? timeline.lane / shownEvent.columns : 0
                            readonly property real blockTop: shownEvent ? shownEvent.y + 6 : 0
                            readonly property real blockBottom: shownEvent ? shownEvent.y + 6 + shownEvent.height : 0
                            x: shownEvent ? Math.max(0, Math.min(timeline.width - width,
                                   timeline.gutter + (shownEvent.column + 0.5) * laneWidth - width / 2)) : 0
                            y: blockBottom + 4 + room <= timeline.contentY + timeline.height
                               ? blockBottom + 4 : Math.max(timeline.contentY, blockTop - room)
                            z: 10
                            width: 236
                            height: cardColumn.implicitHeight + 20
                            radius: 11
                            color: Theme.alpha(Graphite.sheet, 0.96)
                            border.width: 1
                            border.color: PageKit.white(0.12)
                            layer.enabled: Appearance.effects && visible
                            layer.effect: DropShadowEffect {
                                color: Theme.shadowAt(0.45)
                                radius: 12
                                samples: 25
                                verticalOffset: 4
                                transparentBorder: true
                            }
                            Column {
                                id: cardColumn
                                x: 12
                                y: 10
                                width: parent.width - 24
                                spacing: 5
                                Row {
                                    width: parent.width
                                    spacing: 7
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 7; height: 7; radius: 3.5
                                        color: eventCard.shownEvent ? PageKit.colour(eventCard.shownEvent.tint) : "transparent"
                                    }
                                    Text {
                                        objectName: "eventCardTitle"
                                        width: parent.width - 14
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        text: eventCard.shownEvent ? eventCard.shownEvent.title : ""
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        color: Graphite.text
                                    }
                                }
                                Text {
                                    objectName: "eventCardRange"
                                    textFormat: Text.PlainText
                                    text: eventCard.shownEvent ? eventCard.shownEvent.range : ""
                                    font.pixelSize: 12
                                    color: Graphite.textSecondary
                                }
                                Text {
                                    objectName: "eventCardZone"
                                    visible: text.length > 0
                                    textFormat: Text.PlainText
                                    text: eventCard.shownEvent && eventCard.shownEvent.zone.length > 0 ? eventCard.shownEvent.zone + " there" : ""
                                    font.pixelSize: 12
                                    color: Graphite.textTertiary
                                }
                                Text {
                                    objectName: "eventCardPlace"
                                    visible: text.length > 0
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    text: eventCard.shownEvent ? eventCard.shownEvent.place : ""
                                    font.pixelSize: 12
                                    color: Graphite.textTertiary
                                }
                                Text {
                                    objectName: "eventCardVideo"
                                    visible: eventCard.shownEvent !== null && eventCard.shownEvent.video
                                    textFormat: Text.PlainText
                                    text: "Video call"
                                    font.pixelSize: 12
                                    color: Graphite.textTertiary
                                }
                                Text {
                                    visible: root.today !== null && root.today.canOpenCalendar
                                    textFormat: Text.PlainText
                                    text: "Click to open your calendar"
                                    font.pixelSize: 11
                                    color: PageKit.white(0.4)
                                }
                            }
                        }
                    }

                    // More of the day lies below the part in view.
                    Text {
                        objectName: "moreBelow"
                        // Its line is kept while it is faded out, so the timeline's height doesn't
                        // change as it scrolls to its end.
                        readonly property bool shown: timeline.contentY + timeline.height < timeline.contentHeight - 4
                        visible: timeline.visible
                        opacity: shown ? 1 : 0
                        Accessible.ignored: !shown
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: "More below ↓"
                        font.pixelSize: 11
                        color: PageKit.white(0.4)
                    }

                    // The last applied suggestion, with its Undo, and what went wrong, under the
                    // timeline.
                    RowLayout {
                        objectName: "suggestionResult"
                        visible: root.loaded && !root.blocked && root.today.suggestionResult.length > 0
                        Layout.fillWidth: true
                        spacing: 12
                        // What a click on a suggestion did shows where the user looks: the page
                        // scrolls the card whole into view, its foot first.
                        readonly property string shownText: visible ? root.today.suggestionResult : ""
                        onShownTextChanged: if (shownText.length > 0) Qt.callLater(root.bringIntoView, dayCard)
                        Symbol { name: "checkmark.circle.fill"; size: 14; color: Graphite.good }
                        SizedText {
                            objectName: "suggestionSaid"
                            Layout.fillWidth: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            text: root.today ? root.today.suggestionResult : ""
                            size: 13.5
                            font.weight: Font.Medium
                            color: Graphite.text
                            elide: Text.ElideRight
                        }
                        GraphiteButton {
                            objectName: "undoSuggestion"
                            visible: root.today !== null && root.today.suggestionUndoable
                            enabled: root.today !== null && !root.today.suggestionBusy
                            controlSize: Graphite.Small
                            text: "Undo"
                            onClicked: root.today.undoSuggestion()
                        }
                    }
                    Text {
                        objectName: "suggestionProblem"
                        visible: root.loaded && !root.blocked && text.length > 0
                        readonly property string shownText: visible ? text : ""
                        onShownTextChanged: if (shownText.length > 0) Qt.callLater(root.bringIntoView, dayCard)
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: root.today ? root.today.suggestionProblem : ""
                        font.pixelSize: 12
                        color: Graphite.bad
                    }

                    // The blocks "Keep it" left in place, each to be offered again.
                    Flow {
                        objectName: "keptInPlace"
                        visible: root.loaded && !root.blocked && root.today.keptInPlace.length > 0
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            height: 26
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: "Left where they are:"
                            font.pixelSize: 12
                            color: Graphite.textTertiary
                        }
                        Repeater {
                            model: root.today ? root.today.keptInPlace : []
                            delegate: GraphiteButton {
                                required property string modelData
                                objectName: "offerAgain"
                                controlSize: Graphite.Small
                                text: modelData
                                symbol: "arrow.uturn.backward"
                                Accessible.name: "Offer a better time for " + modelData + " again"
                                ToolTip.visible: hovered
                                ToolTip.text: "Mivel may offer to move it again"
                                onClicked: root.today.offerAgain(modelData)
                            }
                        }
                    }

                    // Without the timeline (no calendar access, no brief yet) what shows stands at
                    // the top of the card.
                    Item {
                        visible: !timeline.visible
                        Layout.fillHeight: true
                    }
                }
            }

            // What needs the user: one row per item, each settled from its row; "All clear" when
            // nothing waits.
            PageCard {
                id: needsCard
                objectName: "needsYouCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 24
                padding: 24
                // Rows made again under the pointer can make the card lose its hover for a
                // moment: only a pointer gone for a little while lets the settled rows go.
                HoverHandler {
                    id: needsHover
                    onHoveredChanged: {
                        if (!hovered) {
                            needsRelease.restart()
                        } else {
                            needsRelease.stop()
                            if (root.today)
                                root.today.holdNeeds(true)
                        }
                    }
                }
                Timer {
                    id: needsRelease
                    interval: 400
                    onTriggered: if (!needsHover.hovered && root.today) root.today.holdNeeds(false)
                }
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    // The header, and over it the Undo bar while it shows: the bar takes the
                    // header's place, so its coming and going moves no row under the pointer.
                    Item {
                        id: needsTop
                        objectName: "needsUndoPlace"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(needsHeader.implicitHeight, needsUndoBar.fullHeight) + 12
                        RowLayout {
                            id: needsHeader
                            width: parent.width
                            opacity: needsUndoBar.shown ? 0 : 1
                            Behavior on opacity { NumberAnimation { duration: 150 } }
                            Text {
                                textFormat: Text.PlainText
                                text: "Needs you"
                                font.pixelSize: 17
                                font.weight: Font.Medium
                                color: PageKit.white(0.82)
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            SizedText {
                                objectName: "needsCount"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                opacity: root.loaded ? 1 : 0
                                text: root.today ? String(root.today.needsCount) : ""
                                size: 13.5
                                color: PageKit.white(0.4)
                            }
                        }
                        UndoBar {
                            id: needsUndoBar
                            objectName: "needsUndoBar"
                            width: parent.width
                            light: false
                            model: root.today ? root.today.needsUndo : null
                        }
                    }
                    Text {
                        objectName: "needsProblem"
                        visible: text.length > 0
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: root.today ? root.today.needsProblem : ""
                        font.pixelSize: 12
                        color: Graphite.bad
                    }
                    Flickable {
                        id: needsScroll
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentWidth: width
                        contentHeight: needsColumn.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        Column {
                            id: needsColumn
                            width: needsScroll.width
                            // No brief yet.
                            LoadingRows {
                                objectName: "needsLoading"
                                visible: !root.loaded
                            }
                            NeedRow {
                                objectName: "allClear"
                                width: needsColumn.width
                                card: needsCard
                                today: root.today
                                visible: root.loaded && root.today.needsCount === 0
                                row: ({ key: "", symbol: "checkmark", tint: Graphite.goodDeep.toString(), art: "", title: "All clear",
                                        detail: "nothing waiting on you", detailTint: Graphite.textMuted, buttons: [], help: "", tap: "" })
                            }
                            Repeater {
                                model: root.loaded ? root.today.needs : []
                                delegate: NeedRow {
                                    required property var modelData
                                    width: needsColumn.width
                                    card: needsCard
                                    today: root.today
                                    row: modelData
                                }
                            }
                            Repeater {
                                model: root.loaded ? root.today.promises : []
                                delegate: BriefPromiseRow {
                                    required property var modelData
                                    width: needsColumn.width
                                    row: modelData
                                    light: false
                                    saidOnly: true
                                    help: "Click to see what was said"
                                    Rectangle { width: parent.width; height: 1; color: PageKit.white(0.06) }
                                }
                            }
                            Repeater {
                                model: root.loaded ? root.today.needsAfter : []
                                delegate: NeedRow {
                                    required property var modelData
                                    width: needsColumn.width
                                    card: needsCard
                                    today: root.today
                                    row: modelData
                                }
                            }
                            // Under the rows, once there is a brief: the day's suggestions, framed;
                            // "Plan it" opens the day card's plan.
                            Item {
                                objectName: "yourDayHolder"
                                visible: root.loaded && yourDayBox.hasContent
                                width: needsColumn.width
                                height: visible ? yourDayBox.implicitHeight + 14 : 0
                                TodayYourDay {
                                    id: yourDayBox
                                    y: 14
                                    width: parent.width
                                    model: root.yourDay
                                    reviewSource: root.yourDayReview
                                    shown: root.shown
                                    day: root.today ? root.today.dateText : ""
                                    openPlan: root.loaded && !root.blocked ? function() {
                                        if (!root.today.planOpen)
                                            root.today.openPlan()
                                    } : null
                                }
                            }
                        }
                    }
                }
            }

            // What is coming up: the next trip and the parcels on their way.
            PageCard {
                objectName: "comingUpCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 24
                padding: 24
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.bottomMargin: 10
                        Text {
                            textFormat: Text.PlainText
                            text: "Coming up"
                            font.pixelSize: 17
                            font.weight: Font.Medium
                            color: PageKit.white(0.82)
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        SizedText {
                            objectName: "parcelCount"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: root.today ? root.today.parcelCount : ""
                            size: 13.5
                            color: PageKit.white(0.4)
                        }
                    }
                    // The next trip; a click opens the trips page.
                    Item {
                        id: tripRow
                        objectName: "tripRow"
                        readonly property var trip: root.today ? root.today.nextTrip : ({})
                        visible: trip.headline !== undefined
                        Layout.fillWidth: true
                        Layout.bottomMargin: visible ? 12 : 0
                        implicitHeight: visible ? tripColumn.implicitHeight : 0
                        Accessible.role: Accessible.Button
                        Accessible.name: visible ? trip.headline + ", " + trip.route : ""
                        Accessible.onPressAction: root.today.openTrips()
                        ColumnLayout {
                            id: tripColumn
                            width: parent.width
                            spacing: 4
                            // The destination, then the status at the line's end on its baseline
                            // (anchored: a row layout laid out while the trip row was hidden kept
                            // the status 0 wide, past the card's edge).
                            Item {
                                Layout.fillWidth: true
                                implicitHeight: tripHeadline.implicitHeight
                                Text {
                                    id: tripHeadline
                                    objectName: "tripHeadline"
                                    anchors.left: parent.left
                                    width: Math.max(0, parent.width - tripStatus.implicitWidth - 8)
                                    textFormat: Text.PlainText
                                    text: tripRow.trip.headline || ""
                                    font.pixelSize: 30
                                    font.weight: Font.Medium
                                    font.letterSpacing: -0.8
                                    color: Graphite.text
                                    elide: Text.ElideRight
                                }
                                Text {
                                    id: tripStatus
                                    objectName: "tripStatus"
                                    anchors.right: parent.right
                                    anchors.baseline: tripHeadline.baseline
                                    textFormat: Text.PlainText
                                    text: tripRow.trip.status || ""
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: Graphite.pinkPale
                                }
                            }
                            Text {
                                objectName: "tripRoute"
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: tripRow.trip.route || ""
                                font.pixelSize: 13
                                color: PageKit.white(0.4)
                                elide: Text.ElideRight
                            }
                            // How far the trip has got.
                            Item {
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                implicitHeight: 22
                                Accessible.ignored: true
                                readonly property real progress: Math.max(0, Math.min(1, tripRow.trip.progress || 0))
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    height: 2
                                    radius: 1
                                    color: Theme.alpha(tripRow.trip.tint || Graphite.pink, 0.3)
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width * parent.progress
                                    height: 2
                                    radius: 1
                                    color: tripRow.trip.tint || Graphite.pink
                                }
                                // The kind's symbol at the trip's progress.
                                Symbol {
                                    objectName: "tripKind"
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: Math.max(0, Math.min(parent.width - width, parent.width * parent.progress - width / 2))
                                    name: tripRow.trip.flight === false ? "tram.fill" : "airplane"
                                    size: 14
                                    color: tripRow.trip.tint || Graphite.pink
                                }
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.today.openTrips()
                        }
                    }
                    Flickable {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentWidth: width
                        contentHeight: parcelColumn.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        Column {
                            id: parcelColumn
                            width: parent.width
                            Repeater {
                                model: root.today ? root.today.parcels : []
                                delegate: Column {
                                    required property var modelData
                                    objectName: "parcelRow"
                                    width: parcelColumn.width
                                    spacing: 6
                                    bottomPadding: 4
                                    RowLayout {
                                        width: parent.width
                                        spacing: 12
                                        IconWell { symbol: "shippingbox.fill"; tint: Graphite.orange }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 2
                                            Text {
                                                Layout.fillWidth: true
                                                textFormat: Text.PlainText
                                                text: modelData.merchant
                                                font.pixelSize: 14
                                                font.weight: Font.DemiBold
                                                color: Graphite.text
                                                elide: Text.ElideRight
                                            }
                                            Text {
                                                objectName: "parcelDetail"
                                                Layout.fillWidth: true
                                                visible: text.length > 0
                                                textFormat: Text.PlainText
                                                text: modelData.detail
                                                font.pixelSize: 12
                                                color: PageKit.white(0.4)
                                                elide: Text.ElideRight
                                            }
                                        }
                                    }
                                    Item {
                                        x: 48
                                        width: parent.width - 48
                                        height: 3
                                        Rectangle { anchors.fill: parent; radius: 1.5; color: PageKit.white(0.08) }
                                        Rectangle { width: parent.width * modelData.share; height: 3; radius: 1.5; color: Graphite.orange }
                                    }
                                }
                            }
                            SizedText {
                                objectName: "comingUpEmpty"
                                width: parent.width
                                elide: Text.ElideRight
                                visible: root.today !== null && tripRow.trip.headline === undefined && root.today.parcels.length === 0
                                text: "No trips or parcels on the way"
                                size: 13.5
                                color: PageKit.white(0.4)
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- what Mivel learned from the user's days ----
    Arrive {
        objectName: "learnedHolder"
        index: 7
        shown: root.shown
        visible: root.today !== null && root.today.learned.length > 0
        width: parent ? parent.width : 0
        height: learnedCard.implicitHeight
        PageCard {
            id: learnedCard
            objectName: "learnedCard"
            width: parent.width
            implicitHeight: learnedColumn.implicitHeight + 48
            radius: 24
            padding: 24
            Column {
                id: learnedColumn
                width: parent.width
                spacing: 12
                Text {
                    textFormat: Text.PlainText
                    text: "Learned from your days"
                    font.pixelSize: 17
                    font.weight: Font.Medium
                    color: PageKit.white(0.82)
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Repeater {
                    model: root.today ? root.today.learned : []
                    delegate: RowLayout {
                        required property var modelData
                        objectName: "learnedRow"
                        width: learnedColumn.width
                        spacing: 12
                        IconWell { symbol: modelData.symbol; tint: Graphite.accentSoft }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                text: modelData.title
                                font.pixelSize: 14
                                color: Graphite.textBright
                            }
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                text: modelData.basis
                                font.pixelSize: 12
                                color: Graphite.textTertiary
                            }
                        }
                    }
                }
            }
        }
    }

    // One row of the needs-you card: its picture (the art, else an icon well with the symbol and
    // tint), the title and detail, and its buttons; a row with somewhere to go takes clicks.
    // Grey shapes where rows will be, while the brief is on its way: three rows of a short and a
    // long bar.
    component LoadingRows: Column {
        spacing: 12
        topPadding: 4
        bottomPadding: 4
        Repeater {
            model: [220, 170, 250]
            delegate: Row {
                required property int modelData
                objectName: "loadingRow"
                spacing: 12
                Rectangle { width: 44; height: 12; radius: 5; color: PageKit.white(0.08) }
                Rectangle { objectName: "loadingBar"; width: parent.modelData; height: 12; radius: 5; color: PageKit.white(0.08) }
            }
        }
    }

    component NeedRow: Item {
        id: needRow
        property var row
        property var today: null // TodayModel
        // the card the row is on: its tips stand beside it, over none of its controls
        property Item card: null
        readonly property bool tappable: row.tap.length > 0
        // A narrow card puts the buttons under the lines, so the lines keep their width.
        readonly property bool stacked: width < 400
        objectName: "need_" + row.key
        implicitHeight: needLine.implicitHeight + 24
        // A row settled while the pointer is on the card holds its place, greyed, until it leaves.
        enabled: !row.settled
        opacity: row.settled ? 0.35 : 1
        Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
        Accessible.name: row.title + (row.detail.length > 0 ? ", " + row.detail : "")
        Accessible.onPressAction: if (tappable) today.needsTap(row.key)
        Rectangle { width: parent.width; height: 1; color: PageKit.white(0.06) }
        RowHover {
            anchors.fill: parent
            MouseArea {
                id: needTap
                anchors.fill: parent
                enabled: needRow.tappable
                hoverEnabled: true
                cursorShape: needRow.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: needRow.today.needsTap(needRow.row.key)
                PlainToolTip {
                    objectName: "needTip"
                    visible: needTap.containsMouse && needRow.row.help.length > 0
                    delay: 600
                    beside: needRow.card
                    text: needRow.row.help
                }
            }
        }
        RowLayout {
            id: needLine
            y: 12
            width: parent.width
            spacing: 12
            Item {
                objectName: "needArt"
                visible: needRow.row.art.length > 0
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                // The passport drawn as a small glass booklet in the row's tint, casting a soft
                // shadow of it.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: DropShadowEffect {
                        color: Theme.alpha(needRow.row.tint.length > 0 ? needRow.row.tint : Graphite.accent, 0.5)
                        radius: 8
                        samples: 17
                        transparentBorder: true
                    }
                    radius: 7
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.alpha(needRow.row.tint.length > 0 ? needRow.row.tint : Graphite.accent, 0.55) }
                        GradientStop { position: 1; color: Theme.alpha(needRow.row.tint.length > 0 ? needRow.row.tint : Graphite.accent, 0.25) }
                    }
                    border.width: 1
                    border.color: PageKit.white(0.25)
                    Symbol { anchors.centerIn: parent; name: "person.text.rectangle"; size: 15; color: PageKit.white(0.9) }
                }
            }
            IconWell {
                objectName: "needWell"
                visible: needRow.row.art.length === 0
                symbol: needRow.row.symbol
                tint: needRow.row.tint.length > 0 ? needRow.row.tint : undefined
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                SizedText {
                    objectName: "needTitle"
                    Layout.fillWidth: true
                    text: needRow.row.title
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    size: 14.5
                    weight: Font.DemiBold
                    color: Graphite.text
                }
                Text {
                    objectName: "needDetail"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: needRow.row.detail
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: needRow.row.detailTint
                }
                Row {
                    visible: needRow.stacked && needRow.row.buttons.length > 0
                    topPadding: 6
                    spacing: 6
                    Repeater {
                        model: needRow.stacked ? needRow.row.buttons : []
                        delegate: needButton
                    }
                }
            }
            Row {
                visible: !needRow.stacked
                spacing: 6
                Repeater {
                    model: needRow.stacked ? [] : needRow.row.buttons
                    delegate: needButton
                }
            }
        }
        Component {
            id: needButton
            GraphiteButton {
                required property var modelData
                objectName: "needButton_" + modelData.id
                controlSize: Graphite.Small
                text: modelData.label
                onClicked: needRow.today.needsAction(needRow.row.key, modelData.id)
                PlainToolTip {
                    visible: parent.hovered && parent.modelData.help.length > 0
                    delay: 600
                    beside: needRow.card
                    text: parent.modelData.help
                }
            }
        }
    }
}
