import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// The work page's Focus part, from the work page model's `focus` map: the span bar (7 or 30
// days, kept in "work.range"); then "Memory is off", the memory being read, "Nothing yet", or
// the part itself: the span's deep focus with the streak, tomorrow's best stretch with "Block
// it" (which keeps it in the calendar; Undo takes it out), the last days as a skyline beside
// what pulled the user away, the days hour by hour, and where the time went by project. App,
// site and project names come from outside: plain text. The span bar and then the card arrive
// with the page's entrance (`shown`, `settled`: the page's).
Column {
    id: root

    property var work: null // WorkPage
    // The page's entrance: whether the page was seen, and whether its blocks stand still.
    property bool shown: true
    property bool settled: false
    // The page's width, for the side column (a third of it less the margins, 300 at least).
    property real pageWidth: width + 64
    readonly property var look: work ? work.focus : ({})
    readonly property string state_: look.state || "loading"
    readonly property real side: Math.max(300, (Math.min(pageWidth, 1260) - 96) / 3)

    spacing: 16

    component Words: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // Words at a size between whole pixels.
    component HalfWords: SizedText {
        wrapMode: Text.Wrap
    }
    component Title: WorkTitle {
        maximumLineCount: 1
    }
    component Card: PageCard {
        radius: 24
        padding: 24
        sidePadding: 26
    }

    WorkArrive {
        index: 2
        shown: root.shown
        settled: root.settled
        Item {
            width: parent.width
            height: spanTabs.implicitHeight
            PageTabs {
                id: spanTabs
                objectName: "focusSpanTabs"
                anchors.right: parent.right
                items: [{ value: 7, label: "7 days" }, { value: 30, label: "30 days" }]
                selection: root.work ? root.work.range : 7
                onPicked: value => { if (root.work) root.work.range = value }
            }
        }
    }

    WorkArrive {
        index: 3
        shown: root.shown
        settled: root.settled
        visible: root.state_ === "memoryOff"
        EmptyCard {
            objectName: "focusMemoryOff"
            width: parent.width
            symbol: "brain"
            tint: Theme.sky
            title: "Memory is off"
            text: "With memory on, Mivel sees which apps and projects your day went into — on this computer only — and shows your focus here."
            actionLabel: root.work !== null && root.work.canOpenSettings ? "Open Settings" : ""
            onAction: root.work.openSettings("memory")
        }
    }
    WorkArrive {
        index: 3
        shown: root.shown
        settled: root.settled
        visible: root.state_ === "loading"
        WorkLoader {
            objectName: "focusLoading"
            width: parent.width
            kind: "focus"
            text: root.look.loadingText || ""
        }
    }
    WorkArrive {
        index: 3
        shown: root.shown
        settled: root.settled
        visible: root.state_ === "empty"
        EmptyCard {
            objectName: "focusNothingYet"
            width: parent.width
            symbol: "laptopcomputer"
            tint: Theme.sky
            title: "Nothing yet"
            text: "Your work shows here once you've used the computer a while with memory on."
        }
    }

    WorkArrive {
        index: 3
        shown: root.shown
        settled: root.settled
        visible: root.state_ === "focus"
        Column {
            objectName: "focusPart"
            width: parent.width
            spacing: 16

            // The span's deep focus, and tomorrow's best stretch.
            Row {
                width: parent.width
                spacing: 16
                readonly property real tall: Math.max(headerCol.implicitHeight, stretchCol.implicitHeight) + 48
                Card {
                    objectName: "focusHeaderCard"
                    width: parent.width - root.side - 16
                    height: parent.tall
                    Column {
                        id: headerCol
                        width: parent.width
                        Item {
                            width: parent.width
                            height: Math.max(headTitle.implicitHeight, flame.implicitHeight)
                            Title { id: headTitle; objectName: "focusTitle"; text: root.look.title || "" }
                            StreakFlame { id: flame; anchors.right: parent.right; streak: root.look.streak || ({}) }
                        }
                        Item { width: 1; height: 14 }
                        Row {
                            spacing: 0
                            Words {
                                objectName: "focusFigure"
                                text: root.look.figure || ""
                                color: Theme.paleText
                                font.pixelSize: 64
                                font.letterSpacing: -2
                                wrapMode: Text.NoWrap
                            }
                            Words {
                                anchors.baseline: parent.children[0].baseline
                                text: "  of deep focus"
                                color: PageKit.white(0.4)
                                font.pixelSize: 17
                                wrapMode: Text.NoWrap
                            }
                        }
                        Item { width: 1; height: 8 }
                        Words {
                            objectName: "focusSummary"
                            width: parent.width
                            text: root.look.summary || ""
                            color: PageKit.white(0.55)
                            font.pixelSize: 15
                        }
                        Words {
                            objectName: "focusCompare"
                            visible: text.length > 0
                            width: parent.width
                            topPadding: 4
                            text: root.look.compare || ""
                            color: PageKit.white(0.4)
                            font.pixelSize: 13
                        }
                    }
                }
                Card {
                    id: stretchCard
                    objectName: "stretchCard"
                    width: root.side
                    height: parent.tall
                    readonly property var stretch: root.look.stretch || ({})
                    Column {
                        id: stretchCol
                        width: parent.width
                        Title { text: "Tomorrow's best stretch" }
                        HalfWords {
                            objectName: "noStretch"
                            visible: !(stretchCard.stretch.shown === true)
                            topPadding: 8
                            text: "A few days at work and it shows here"
                            color: PageKit.white(0.4)
                            size: 13.5
                            wrapMode: Text.NoWrap
                        }
                        Column {
                            visible: stretchCard.stretch.shown === true
                            width: parent.width
                            topPadding: 12
                            spacing: 12
                            Row {
                                width: parent.width
                                spacing: 16
                                StretchDial {
                                    anchors.verticalCenter: parent.verticalCenter
                                    start: stretchCard.stretch.start || 0
                                    end: stretchCard.stretch.end || 0
                                }
                                HalfWords {
                                    objectName: "stretchText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 118 - 16
                                    text: stretchCard.stretch.text || ""
                                    color: PageKit.white(0.55)
                                    size: 13.5
                                }
                            }
                            HalfWords {
                                objectName: "focusProblem"
                                visible: text.length > 0
                                width: parent.width
                                text: root.look.problem || ""
                                color: Theme.rosePale
                                size: 12.5
                            }
                            Row {
                                spacing: 8
                                GraphiteButton {
                                    objectName: "blockItButton"
                                    visible: root.look.canBlock === true || root.look.kept === true
                                    prominent: root.look.kept !== true
                                    enabled: root.look.kept !== true
                                    text: root.look.kept === true ? "Kept in your calendar" : "Block it"
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Puts “Deep work” in your calendar tomorrow at these hours, with a reminder 5 minutes before. Undo takes it out."
                                    onClicked: if (root.work) root.work.blockStretch()
                                }
                                GraphiteButton {
                                    objectName: "undoBlockButton"
                                    visible: root.look.canUndo === true
                                    text: "Undo"
                                    Accessible.name: "Take deep work out of your calendar"
                                    onClicked: if (root.work) root.work.undoBlock()
                                }
                            }
                        }
                    }
                }
            }

            // The last days as a skyline, and what pulled the user away.
            Row {
                width: parent.width
                spacing: 16
                readonly property real tall: Math.max(skyCol.implicitHeight, leakCol.implicitHeight) + 48
                Card {
                    objectName: "skylineCard"
                    width: parent.width - root.side - 16
                    height: parent.tall
                    Column {
                        id: skyCol
                        width: parent.width
                        Item {
                            width: parent.width
                            height: skyTitle.implicitHeight
                            Title { id: skyTitle; text: "Your week as a skyline" }
                            HalfWords { objectName: "skylineKey"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: "lit windows: focused hours"; color: PageKit.white(0.4); size: 13.5; wrapMode: Text.NoWrap }
                        }
                        Item { width: 1; height: 14 }
                        FocusSkyline {
                            objectName: "focusSkyline"
                            width: parent.width
                            days: root.look.skyline || []
                        }
                    }
                }
                Card {
                    objectName: "leaksCard"
                    width: root.side
                    height: parent.tall
                    Column {
                        id: leakCol
                        width: parent.width
                        Item {
                            width: parent.width
                            height: leakTitle.implicitHeight
                            Title { id: leakTitle; text: "What pulled you away" }
                            HalfWords { objectName: "distractedTotal"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: root.look.distracted || ""; color: PageKit.white(0.4); size: 13.5; wrapMode: Text.NoWrap }
                        }
                        Item { width: 1; height: 16 }
                        HalfWords {
                            objectName: "noLeaks"
                            visible: (root.look.leaks || []).length === 0
                            text: root.look.leaksEmpty || ""
                            color: PageKit.white(0.4)
                            size: 13.5
                            wrapMode: Text.NoWrap
                        }
                        LeakPool {
                            visible: (root.look.leaks || []).length > 0
                            width: parent.width
                            leaks: root.look.leaks || []
                        }
                        Item { width: 1; height: 8 }
                    }
                }
            }

            // The last days hour by hour, 7:00 to 22:00.
            Card {
                id: heatCard
                objectName: "heatCard"
                width: parent.width
                readonly property var heat: root.look.heat || ({})
                Column {
                    id: heatCol
                    width: parent.width
                    Item {
                        width: parent.width
                        height: heatTitle.implicitHeight
                        Title { id: heatTitle; text: "Your week, hour by hour" }
                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Words { text: "less"; color: PageKit.white(0.4); font.pixelSize: 12; wrapMode: Text.NoWrap }
                            Repeater {
                                model: heatCard.heat.legend || []
                                Rectangle { required property var modelData; width: 14; height: 14; radius: 3; color: modelData }
                            }
                            Words { text: "more"; color: PageKit.white(0.4); font.pixelSize: 12; wrapMode: Text.NoWrap }
                        }
                    }
                    Item { width: 1; height: 12 }
                    Column {
                        width: parent.width
                        spacing: 5
                        Repeater {
                            objectName: "heatRows"
                            model: heatCard.heat.rows || []
                            Row {
                                id: heatRow
                                required property var modelData
                                width: heatCol.width
                                spacing: 5
                                HalfWords { objectName: "heatDay"; width: 40; anchors.verticalCenter: parent.verticalCenter; text: heatRow.modelData.day; color: PageKit.white(0.55); size: 12.5; wrapMode: Text.NoWrap }
                                Repeater {
                                    model: heatRow.modelData.cells
                                    Rectangle {
                                        id: cell
                                        required property var modelData
                                        objectName: "heatCell"
                                        width: (heatRow.width - 45 - 14 * 5) / 15
                                        height: 26
                                        radius: 5
                                        color: modelData.colour
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: modelData.tip
                                        HoverHandler { id: cellHover }
                                        PlainToolTip {
                                            visible: cellHover.hovered
                                            text: modelData.tip
                                        }
                                    }
                                }
                            }
                        }
                        Row {
                            width: heatCol.width
                            spacing: 5
                            Item { width: 40; height: 1 }
                            Repeater {
                                model: heatCard.heat.hours || []
                                HalfWords {
                                    objectName: "heatHour"
                                    required property var modelData
                                    width: (heatCol.width - 45 - 14 * 5) / 15
                                    horizontalAlignment: Text.AlignHCenter
                                    text: modelData
                                    color: PageKit.white(0.4)
                                    size: 11.5
                                    wrapMode: Text.NoWrap
                                }
                            }
                        }
                    }
                }
            }

            // Where the time went, by project.
            Card {
                objectName: "whereItWentCard"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 8
                    Title { text: "Where it went" }
                    HalfWords {
                        objectName: "noProjectTime"
                        visible: (root.look.projects || []).length === 0
                        text: "Projects show once memory has seen you work on them"
                        color: PageKit.white(0.4)
                        size: 13.5
                        wrapMode: Text.NoWrap
                    }
                    Repeater {
                        objectName: "projectTimeRows"
                        model: root.look.projects || []
                        Item {
                            id: timeRow
                            required property var modelData
                            width: parent.width
                            height: 44
                            Rectangle {
                                id: badge
                                width: 30; height: 30; radius: 15
                                anchors.verticalCenter: parent.verticalCenter
                                color: Theme.alpha(Qt.color(timeRow.modelData.tint), 0.2)
                                Words { anchors.centerIn: parent; text: timeRow.modelData.letter; color: timeRow.modelData.tint; font.pixelSize: 13; font.weight: Font.DemiBold; wrapMode: Text.NoWrap }
                            }
                            Words {
                                objectName: "projectTimeName"
                                x: badge.width + 12
                                y: 4
                                width: parent.width - x - 80
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                text: timeRow.modelData.name
                                color: Theme.paleText
                                font.pixelSize: 14
                                font.weight: Font.Medium
                            }
                            Words {
                                anchors.right: parent.right
                                y: 4
                                text: timeRow.modelData.time
                                color: PageKit.white(0.7)
                                font.pixelSize: 14
                                wrapMode: Text.NoWrap
                            }
                            Rectangle {
                                x: badge.width + 12
                                y: 28
                                width: parent.width - x
                                height: 4; radius: 2
                                color: PageKit.white(0.06)
                                Rectangle {
                                    width: parent.width * Math.max(0, Math.min(1, timeRow.modelData.share))
                                    height: parent.height; radius: 2
                                    color: timeRow.modelData.tint
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
