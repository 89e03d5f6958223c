import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Brief
import Mivel.Trips
import Mivel.Signals

// The morning window's card over its MorningModel (`card`): the header and chips, the sections
// in the narrow, wide or evening layout, the notes and the action row, coming in in stages (the
// header at 0.19 s, the chips at 0.26 s, then the sections of stages 3 to 5 and the action row).
// No blur (software renderer): a stage fades, rises 14 points and grows from 98 %. Every text
// from outside (titles, places, notes, to-dos) is plain text.
Item {
    id: root

    property QtObject card: null
    property real cardTop: 20
    property real maxHeight: 600
    property bool openPlan: false
    property bool opaque: false
    // Whether the card shows its close button and the action row's "Esc to close".
    property bool closable: true
    // Stage reached by the entrance, 0 to 6.
    property int shown: 0
    property bool entered: false
    // The header, the sections and the action row, each 18 apart, inside a margin of 26.
    readonly property real contentHeight: 26 + header.implicitHeight + 18 + content.implicitHeight + 18
                                          + footer.implicitHeight + 26
    readonly property real cardHeight: Math.min(maxHeight, contentHeight)
    readonly property var spring: Motion.spring(0.46, 0.86)
    readonly property bool moves: !Appearance.reduceMotion
    readonly property color ink: Theme.primary
    // "Mivel suggests": the day's movement, and the day's picks (live) or their review (the
    // learning period) once the model has any.
    readonly property bool suggests: card !== null
                                     && (card.movement !== null || (card.yourDay !== null && card.yourDay.items.length > 0))

    signal closeRequested()

    implicitWidth: card ? card.cardWidth : 580
    implicitHeight: cardHeight

    function stageOpacity(stage) { return shown >= stage ? 1 : 0 }
    // The colour the weather's symbol is drawn in, by what it shows (one colour a symbol, as the
    // icon font draws each in one): sun gold, a moon indigo, rain blue, snow and sleet ice blue,
    // a storm's lightning yellow, cloud and fog grey.
    function weatherTint(symbol) {
        if (symbol.startsWith("cloud.bolt"))
            return Theme.storm
        if (symbol.indexOf("rain") >= 0 || symbol.indexOf("drizzle") >= 0)
            return Theme.mailBlue
        if (symbol.indexOf("snow") >= 0 || symbol.indexOf("sleet") >= 0)
            return Graphite.sky
        if (symbol.indexOf("moon") >= 0)
            return Theme.moon
        if (symbol.indexOf("sun") >= 0)
            return Graphite.amber
        if (symbol.startsWith("cloud"))
            return Theme.slatePale
        return Graphite.amber
    }

    Component.onCompleted: entrance.begin()

    // The entrance: each stage at 0.12 + n × 0.07 s; the plan 0.7 s in when asked. Owned by the
    // view, so nothing fires after the window went.
    Timer {
        id: entrance
        interval: 70
        repeat: true
        property int step: 0
        onTriggered: {
            step += 1
            if (step === 1) root.entered = true
            if (step >= 2) root.shown = Math.min(6, step - 1)
            if (root.shown >= 6) stop()
        }
        function begin() { step = 0; root.shown = 0; restart() }
    }
    Timer {
        interval: 700
        running: root.openPlan && root.card && root.card.canPlan
        onTriggered: if (!root.card.planOpen) root.card.togglePlan()
    }
    Connections {
        target: root.card
        function onPlanOpened() { scrollToPlan.restart() }
    }
    Timer {
        id: scrollToPlan
        interval: 180
        onTriggered: {
            if (!planSection.visible) return
            const y = planSection.mapToItem(content, 0, 0).y + planSection.height / 2 - flick.height / 2
            flick.contentY = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
        }
    }

    Rectangle {
        id: glass
        objectName: "morningCard"
        width: root.width
        height: root.height
        radius: root.opaque ? 0 : 30
        color: root.opaque ? Theme.windowFill : Theme.alpha(Theme.windowFill, Appearance.dark ? 0.9 : 0.94)
        border.width: 1
        border.color: Theme.alpha(root.ink, 0.08)
        opacity: root.entered ? 1 : 0
        scale: root.entered || !root.moves ? 1 : 0.94
        transformOrigin: Item.Top
        transform: Translate { y: root.entered || !root.moves ? 0 : 18 }
        Behavior on opacity { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 420; easing.type: Easing.OutBack } }
        Behavior on height { enabled: root.moves && root.entered; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }

        // 1. The header, fixed above the sections with the close button beside it.
        RowLayout {
            id: header
            objectName: "morningHeader"
            x: 26
            y: 26
            width: parent.width - 52
            spacing: 14
            opacity: root.stageOpacity(1)
            Behavior on opacity { NumberAnimation { duration: 260 } }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                // One line: a long greeting shrinks, down to 70 %, rather than wrap.
                Text {
                    objectName: "greeting"
                    Layout.fillWidth: true
                    text: root.card ? root.card.greeting : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 28
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 20
                    color: root.ink
                }
                Text {
                    objectName: "dateText"
                    text: root.card ? root.card.dateText : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Theme.alpha(root.ink, 0.78)
                }
            }
            Item { Layout.preferredWidth: 10 }
            // The weather, only when the brief has one: symbol, now, summary with the
            // day's high and low, and the place when it is named.
            RowLayout {
                objectName: "weather"
                visible: root.card !== null && root.card.weather.now !== undefined
                spacing: 10
                Layout.rightMargin: 28
                Symbol {
                    objectName: "weatherSymbol"
                    name: visible ? root.card.weather.symbol : ""
                    size: 36
                    color: root.weatherTint(name)
                }
                ColumnLayout {
                    spacing: 0
                    Text {
                        objectName: "weatherNow"
                        text: parent.parent.visible ? root.card.weather.now : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 30
                        font.bold: true
                        color: root.ink
                    }
                    SizedText {
                        objectName: "weatherLine"
                        text: parent.parent.visible ? root.card.weather.line : ""
                        size: 11.5
                        weight: Font.Medium
                        color: Theme.alpha(root.ink, 0.78)
                    }
                    Text {
                        objectName: "weatherPlace"
                        visible: text !== ""
                        text: parent.parent.visible ? root.card.weather.place : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.alpha(root.ink, 0.58)
                    }
                }
            }
        }


        // The sections scroll between the header and the action row.
        Flickable {
            id: flick
            objectName: "morningScroll"
            anchors.top: header.bottom
            anchors.topMargin: 18 - 1
            anchors.bottom: footer.top
            anchors.bottomMargin: 18 - 1
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 1
            anchors.rightMargin: 1
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight + 2
            boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            interactive: contentHeight > height
            Behavior on contentY { NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
            ScrollBar.vertical: ScrollBar { policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            ColumnLayout {
                id: content
                x: 25
                y: 1
                width: flick.width - 50
                spacing: 18

                // 2. The chips.
                Flow {
                    objectName: "chips"
                    Layout.fillWidth: true
                    spacing: 8
                    opacity: root.stageOpacity(2)
                    Behavior on opacity { NumberAnimation { duration: 260 } }
                    Repeater {
                        model: root.card ? root.card.chips : []
                        delegate: Rectangle {
                            required property var modelData
                            readonly property color tint: Graphite.fromHex(modelData.tint)
                            radius: height / 2
                            color: Theme.alpha(tint, 0.14)
                            implicitWidth: chipRow.implicitWidth + 20
                            implicitHeight: chipRow.implicitHeight + 12
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 5
                                Symbol { name: modelData.symbol; size: 12; color: parent.parent.tint; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    text: modelData.text
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    color: parent.parent.tint
                                }
                            }
                        }
                    }
                }

                // 3. The sections.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 18
                    ColumnLayout {
                        objectName: "sideColumn"
                        visible: root.card && root.card.wide
                        Layout.preferredWidth: 380
                        Layout.maximumWidth: 380
                        Layout.alignment: Qt.AlignTop
                        spacing: 18

                        MorningSection {
                            objectName: "tonightSection"
                            visible: root.card && root.card.evening
                            title: "Tonight"
                            symbol: "moon.stars.fill"
                            stage: 3
                            shownStage: root.shown
                            // The bedtime in its indigo gradient (plain indigo where the
                            // renderer draws no effects), "in bed" and how long and until when
                            // beside it; the reason, and what Mivel noticed when it has a finding.
                            ColumnLayout {
                                readonly property var tonight: root.card && root.card.evening ? root.card.tonight : ({})
                                id: tonight
                                spacing: 10
                                RowLayout {
                                    spacing: 10
                                    Item {
                                        id: bedFigure
                                        objectName: "tonightBed"
                                        readonly property string text: tonight.tonight.bedtime || ""
                                        readonly property bool drawn: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                                        Layout.alignment: Qt.AlignBaseline
                                        implicitWidth: bedText.implicitWidth
                                        implicitHeight: bedText.implicitHeight
                                        baselineOffset: bedText.baselineOffset
                                        Text {
                                            id: bedText
                                            visible: !bedFigure.drawn
                                            text: bedFigure.text
                                            textFormat: Text.PlainText
                                            font.pixelSize: 34
                                            font.bold: true
                                            color: Theme.indigo
                                        }
                                        Rectangle {
                                            visible: bedFigure.drawn
                                            width: bedText.implicitWidth
                                            height: bedText.implicitHeight
                                            gradient: Gradient {
                                                GradientStop { position: 0; color: Theme.indigoPale }
                                                GradientStop { position: 1; color: Theme.indigo }
                                            }
                                            layer.enabled: visible
                                            layer.effect: OpacityMaskEffect {
                                                maskSource: Text {
                                                    text: bedFigure.text
                                                    textFormat: Text.PlainText
                                                    font: bedText.font
                                                    color: Theme.shadowAt(1)
                                                }
                                            }
                                        }
                                    }
                                    ColumnLayout {
                                        Layout.alignment: Qt.AlignBaseline
                                        spacing: 0
                                        Text {
                                            text: "in bed"
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            font.weight: Font.DemiBold
                                            color: Theme.alpha(root.ink, 0.78)
                                        }
                                        Text {
                                            objectName: "tonightSleep"
                                            text: tonight.tonight.sleep || ""
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            font.weight: Font.Medium
                                            color: Theme.alpha(root.ink, 0.58)
                                        }
                                    }
                                }
                                SizedText {
                                    objectName: "tonightReason"
                                    visible: text.length > 0
                                    text: tonight.tonight.reason || ""
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                    size: 12.5
                                    weight: Font.Medium
                                    color: Theme.alpha(root.ink, 0.78)
                                }
                                RowLayout {
                                    objectName: "tonightInsight"
                                    visible: (tonight.tonight.insight || "").length > 0
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Symbol {
                                        Layout.alignment: Qt.AlignTop
                                        name: "lightbulb"
                                        size: 12
                                        color: Theme.indigoPale
                                    }
                                    Text {
                                        objectName: "tonightInsightText"
                                        Layout.fillWidth: true
                                        text: tonight.tonight.insight || ""
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: 12
                                        font.weight: Font.Medium
                                        color: Theme.indigoPale
                                    }
                                }
                            }
                        }
                        MorningSection {
                            objectName: "readinessSection"
                            visible: root.card && !root.card.evening && root.card.readiness.title !== undefined
                            title: "Last night"
                            symbol: "moon.zzz.fill"
                            stage: 3
                            shownStage: root.shown
                            ReadinessView {
                                Layout.fillWidth: true
                                value: root.card ? root.card.readiness : ({})
                            }
                        }
                        MorningSection {
                            objectName: "healthSection"
                            visible: root.card && root.card.health.title !== undefined
                            title: root.card && root.card.evening ? "Tomorrow" : "Noticed"
                            symbol: root.card && root.card.evening ? "sunrise.fill" : "lightbulb"
                            stage: 3
                            shownStage: root.shown
                            // The note's symbol on its tile in the note's tint, its title and detail
                            // beside it, the tile staying at the top of a long detail.
                            RowLayout {
                                spacing: 12
                                Rectangle {
                                    objectName: "healthNoteTile"
                                    readonly property color tint: root.card && root.card.health.tint ? Graphite.fromHex(root.card.health.tint) : Graphite.accent
                                    Layout.alignment: Qt.AlignTop
                                    implicitWidth: 32
                                    implicitHeight: 32
                                    radius: 9
                                    color: Theme.alpha(tint, 0.15)
                                    Symbol {
                                        anchors.centerIn: parent
                                        name: root.card && root.card.health.symbol ? root.card.health.symbol : "lightbulb"
                                        size: 15
                                        color: parent.tint
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignTop
                                    spacing: 3
                                    SizedText {
                                        objectName: "healthNoteTitle"
                                        text: root.card && root.card.health.title ? root.card.health.title : ""
                                        size: 13.5
                                        weight: Font.DemiBold
                                        color: root.ink
                                        Layout.fillWidth: true
                                        wrapMode: Text.Wrap
                                    }
                                    Text {
                                        text: root.card && root.card.health.detail ? root.card.health.detail : ""
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        color: Theme.alpha(root.ink, 0.78)
                                        Layout.fillWidth: true
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                        MorningSection {
                            objectName: "workEveningSection"
                            visible: root.card && root.card.evening && root.card.work.tiles !== undefined
                            title: "Your day"
                            symbol: "scope"
                            stage: 4
                            shownStage: root.shown
                            WorkFocusCard {
                                Layout.fillWidth: true
                                value: root.card ? root.card.work : ({})
                            }
                        }
                        MorningSection {
                            objectName: "suggestsSection"
                            visible: root.card && root.card.wide && !root.card.evening && root.suggests
                            title: "Mivel suggests"
                            symbol: "figure.mind.and.body"
                            stage: 4
                            shownStage: root.shown
                            YourDayBox {
                                Layout.fillWidth: true
                                model: root.card && root.card.wide ? root.card.yourDay : null
                                movement: root.card && root.card.wide ? root.card.movement : null
                            }
                        }
                        // The morning's movement comes before work and food, the evening's
                        // after the day's food, last.
                        MorningSection {
                            objectName: "movementTodaySection"
                            visible: root.card && root.card.wide && !root.card.evening && root.card.movementToday.moves !== undefined
                            title: "Movement today"
                            symbol: "figure.run"
                            stage: 4
                            shownStage: root.shown
                            MovementToday {
                                Layout.fillWidth: true
                                value: root.card ? root.card.movementToday : ({})
                            }
                        }
                        MorningSection {
                            objectName: "workSection"
                            visible: root.card && root.card.wide && !root.card.evening && root.card.work.tiles !== undefined
                            title: "Work & focus"
                            symbol: "scope"
                            stage: 5
                            shownStage: root.shown
                            WorkFocusCard {
                                Layout.fillWidth: true
                                value: root.card ? root.card.work : ({})
                            }
                        }
                        MorningSection {
                            objectName: "foodSection"
                            visible: root.card && root.card.food.title !== undefined
                            title: root.card && root.card.food.title ? root.card.food.title : ""
                            symbol: "fork.knife"
                            stage: root.card && root.card.evening ? 4 : 5
                            shownStage: root.shown
                            FoodSummary {
                                Layout.fillWidth: true
                                value: root.card ? root.card.food : ({})
                            }
                        }
                        MorningSection {
                            objectName: "movementEveningSection"
                            visible: root.card && root.card.evening && root.card.movementToday.moves !== undefined
                            title: "Movement today"
                            symbol: "figure.run"
                            stage: 5
                            shownStage: root.shown
                            MovementToday {
                                Layout.fillWidth: true
                                value: root.card ? root.card.movementToday : ({})
                            }
                        }
                        Item { Layout.fillHeight: true }
                    }

                    ColumnLayout {
                        objectName: "sectionColumn"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 18

                        MorningSection {
                            objectName: "tripSection"
                            visible: root.card && root.card.trip !== undefined && root.card.trip !== null
                            title: root.card ? root.card.tripTitle : ""
                            symbol: root.card ? root.card.tripSymbol : "airplane"
                            stage: 3
                            shownStage: root.shown
                            TripCard {
                                Layout.fillWidth: true
                                compact: true
                                value: root.card ? root.card.trip : null
                            }
                        }

                        MorningSection {
                            objectName: "daySection"
                            visible: root.card && root.card.showsTimeline
                            title: root.card ? root.card.timelineTitle : ""
                            symbol: "calendar"
                            stage: 3
                            shownStage: root.shown
                            DayTimeline {
                                Layout.fillWidth: true
                                card: root.card
                            }
                        }

                        MorningSection {
                            id: planSection
                            objectName: "planSection"
                            visible: root.card && root.card.planOpen
                            title: "Your plan"
                            symbol: "calendar.badge.clock"
                            stage: 0
                            shownStage: root.shown
                            DayPlanView {
                                Layout.fillWidth: true
                                card: root.card
                            }
                        }

                        MorningSection {
                            objectName: "todoSection"
                            visible: root.card && root.card.hasTodo
                            title: root.card && root.card.evening ? "Still open" : "To do"
                            symbol: "checklist"
                            stage: 4
                            shownStage: root.shown
                            TodoList {
                                Layout.fillWidth: true
                                card: root.card
                            }
                        }

                        // The evening's travel papers: each entry warning of a coming trip,
                        // put aside with "Not needed" or "Done" (the undo bar brings it back).
                        MorningSection {
                            id: entrySection
                            objectName: "entrySection"
                            // Kept while its undo shows, when the to-do section (which holds the window's
                            // undo bar) isn't there, so the last warning put aside can be brought back.
                            readonly property bool holdsUndo: root.card !== null && !root.card.hasTodo
                            visible: root.card && root.card.evening && (root.card.entries.length > 0 || root.card.entryProblem !== ""
                                                                         || (holdsUndo && root.card.undoBar.shown))
                            title: "Travel papers"
                            symbol: "airplane"
                            stage: 4
                            shownStage: root.shown
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Loader {
                                    objectName: "entryUndo"
                                    active: entrySection.holdsUndo
                                    Layout.alignment: Qt.AlignHCenter
                                    sourceComponent: UndoBar { model: root.card ? root.card.undoBar : null }
                                }
                                Repeater {
                                    model: root.card ? root.card.entries : []
                                    delegate: RowLayout {
                                        id: entryRow
                                        required property var modelData
                                        objectName: "entryRow"
                                        Layout.fillWidth: true
                                        spacing: 10
                                        Accessible.role: Accessible.ListItem
                                        Accessible.name: modelData.title + ", " + modelData.detail
                                        Rectangle {
                                            implicitWidth: 28
                                            implicitHeight: 28
                                            radius: 8
                                            color: Theme.alpha(Graphite.fromHex(entryRow.modelData.tint), 0.16)
                                            Symbol {
                                                anchors.centerIn: parent
                                                name: entryRow.modelData.symbol
                                                size: 14
                                                color: Graphite.fromHex(entryRow.modelData.tint)
                                            }
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 1
                                            HoverHandler { id: entryHover }
                                            PlainToolTip { visible: entryHover.hovered && entryRow.modelData.help !== ""; delay: 600; text: entryRow.modelData.help }
                                            Text {
                                                objectName: "entryTitle"
                                                Layout.fillWidth: true
                                                text: entryRow.modelData.title
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                CutTip {}
                                                font.pixelSize: 14
                                                font.weight: Font.DemiBold
                                                color: Theme.primary
                                            }
                                            Text {
                                                objectName: "entryDetail"
                                                text: entryRow.modelData.detail
                                                textFormat: Text.PlainText
                                                font.pixelSize: 12
                                                color: Graphite.fromHex(entryRow.modelData.detailTint)
                                            }
                                        }
                                        Repeater {
                                            model: entryRow.modelData.buttons
                                            delegate: GraphiteButton {
                                                id: entryButton
                                                controlSize: Graphite.Small
                                                required property var modelData
                                                objectName: "entryButton_" + modelData.id
                                                text: modelData.label
                                                hoverEnabled: true
                                                onClicked: root.card.settleEntry(entryRow.modelData.key, modelData.id)
                                                PlainToolTip { visible: entryButton.hovered && entryButton.modelData.help !== ""; delay: 600; text: entryButton.modelData.help }
                                            }
                                        }
                                    }
                                }
                                Text {
                                    objectName: "entryProblem"
                                    visible: text.length > 0
                                    Layout.fillWidth: true
                                    text: root.card ? root.card.entryProblem : ""
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 12
                                    color: Theme.orange
                                }
                            }
                        }

                        // The unsure findings put as questions; an answered row thanks and leaves.
                        MorningSection {
                            objectName: "unsureSection"
                            visible: root.card && !root.card.evening && root.card.maybes.length > 0
                            title: "Mivel isn't sure"
                            symbol: "questionmark.bubble"
                            stage: 4
                            shownStage: root.shown
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Repeater {
                                    model: root.card ? root.card.maybes : []
                                    delegate: MaybeRow {
                                        required property var modelData
                                        Layout.fillWidth: true
                                        row: modelData
                                    }
                                }
                            }
                        }

                        // The narrow card has no side column: its suggestions follow the to-dos.
                        MorningSection {
                            objectName: "suggestsNarrowSection"
                            visible: root.card && !root.card.wide && !root.card.evening && root.suggests
                            title: "Mivel suggests"
                            symbol: "figure.mind.and.body"
                            stage: 4
                            shownStage: root.shown
                            YourDayBox {
                                Layout.fillWidth: true
                                model: root.card && !root.card.wide ? root.card.yourDay : null
                                movement: root.card && !root.card.wide ? root.card.movement : null
                            }
                        }

                        // The evening's spending comes before the documents to renew, the
                        // morning's after them.
                        MorningSection {
                            objectName: "spentEveningSection"
                            visible: root.card && root.card.evening && root.card.spent.title !== undefined
                            title: "Spent today"
                            symbol: "creditcard.fill"
                            stage: 5
                            shownStage: root.shown
                            SpentSummary {
                                Layout.fillWidth: true
                                card: root.card
                            }
                        }
                        MorningSection {
                            objectName: "mailSection"
                            visible: root.card && !root.card.evening && root.card.mail.unread !== undefined
                            title: "Mail"
                            symbol: "envelope.fill"
                            stage: 5
                            shownStage: root.shown
                            MailSummary {
                                Layout.fillWidth: true
                                value: root.card ? root.card.mail : ({})
                                clickable: root.card !== null && root.card.canOpenMail
                                onActivated: root.card.openMail()
                            }
                        }
                        MorningSection {
                            objectName: "renewSection"
                            visible: root.card && root.card.renewals.length > 0
                            title: "To renew"
                            symbol: "doc.badge.clock"
                            stage: 5
                            shownStage: root.shown
                            Renewals {
                                Layout.fillWidth: true
                                card: root.card
                            }
                        }
                        MorningSection {
                            objectName: "spentSection"
                            visible: root.card && !root.card.evening && root.card.spent.title !== undefined
                            title: root.card && root.card.spent.title ? root.card.spent.title : ""
                            symbol: "chart.bar.fill"
                            stage: 5
                            shownStage: root.shown
                            SpentSummary {
                                Layout.fillWidth: true
                                card: root.card
                            }
                        }
                        MorningSection {
                            objectName: "paymentsSection"
                            visible: root.card && !root.card.evening && root.card.showsPayments
                            title: "Coming up to pay"
                            symbol: "creditcard.fill"
                            stage: 5
                            shownStage: root.shown
                            Payments {
                                Layout.fillWidth: true
                                card: root.card
                            }
                        }
                    }
                }

                // 4. The notes, in view with the card.
                Repeater {
                    model: root.card ? root.card.notes : []
                    delegate: RowLayout {
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 8
                        Symbol { name: "info.circle"; size: 12; color: Theme.alpha(root.ink, 0.58) }
                        Text {
                            objectName: "note"
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.alpha(root.ink, 0.58)
                        }
                    }
                }

            }
        }

        // 5. The action row and what it reports, fixed under the sections: always in view.
        ColumnLayout {
            id: footer
            objectName: "morningFooter"
            x: 26
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 26
            width: parent.width - 52
            spacing: 18
        RowLayout {
            objectName: "actions"
            Layout.fillWidth: true
            spacing: 8
            opacity: root.stageOpacity(5)
            Behavior on opacity { NumberAnimation { duration: 260 } }
            GraphiteButton {
                objectName: "planButton"
                prominent: true
                controlSize: Graphite.Large
                cornerRadius: 10
                visible: root.card && root.card.canPlan
                symbol: root.card && root.card.planOpen ? "chevron.up" : "calendar.badge.clock"
                text: root.card && root.card.planOpen ? "Hide plan" : "Plan my day"
                onClicked: root.card.togglePlan()
            }
            GraphiteButton {
                objectName: "windDownButton"
                prominent: true
                controlSize: Graphite.Large
                cornerRadius: 10
                visible: root.card && root.card.canWindDown && root.card.evening
                enabled: root.card && !root.card.windDownBusy
                tint: Theme.indigo
                symbol: "moon.stars.fill"
                text: root.card && root.card.windingDown ? "Undo night mode" : "Wind down"
                PlainToolTip {
                    objectName: "windDownTip"
                    visible: parent.hovered
                    delay: 600
                    text: "Dark mode on, the volume down, the music paused — one Undo puts it back"
                }
                onClicked: root.card.windingDown ? root.card.undoWindDown() : root.card.windDown()
            }
            GraphiteButton {
                objectName: "readButton"
                controlSize: Graphite.Large
                cornerRadius: 10
                visible: root.card && root.card.canSpeak
                symbol: root.card && root.card.speaking ? "stop.fill" : "speaker.wave.2.fill"
                text: root.card && root.card.speaking ? "Stop" : "Read it to me"
                onClicked: root.card.toggleSpeaking()
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "escHint"
                visible: root.closable
                text: "Esc to close"
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.alpha(root.ink, 0.58)
            }
        }
        Text {
            objectName: "windDownText"
            visible: text.length > 0
            Layout.fillWidth: true
            text: root.card ? root.card.windDownText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.alpha(root.ink, 0.78)
        }
        Text {
            objectName: "speechProblem"
            visible: text.length > 0
            Layout.fillWidth: true
            text: root.card ? root.card.speechProblem : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.orange
        }
        }

        // The close button, fixed in its corner while the content scrolls.
        AbstractButton {
            id: closeButton
            objectName: "closeButton"
            visible: root.closable
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 14
            width: 26
            height: 26
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: "Close (Esc)"
            Accessible.name: "Close"
            onClicked: root.closeRequested()
            background: Rectangle { radius: 13; color: Theme.alpha(root.ink, closeButton.hovered ? 0.16 : 0.1) }
            contentItem: Item {
                Symbol { anchors.centerIn: parent; name: "xmark"; size: 11; color: root.ink }
            }
        }
    }
}
