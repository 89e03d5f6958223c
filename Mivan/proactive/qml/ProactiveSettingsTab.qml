// The proactive choices in the settings window: the daily brief, then what comes through the day
// (the evening wind-down, the recap, meeting preparation, the low-disk warning and habit
// suggestions). Only the rows of what this build does on its own show (`features`); every
// control writes its setting at once, and a row hidden by the choice above it keeps its value.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: page

    // ProactiveSettings (Mivan/proactive/proactivesettings.h).
    property var settings: null
    // Outcomes (Mivan/proactive/outcomes.h): the kinds of offer muted with "Not for me".
    property var outcomes: null
    // Which rows show: "brief", "evening", "recap", "meetingPrep", "diskAlert", "habits"
    // ("weather": the brief's place for its weather).
    property var features: []
    // LocationAsk (Mivan/proactive/locationask.h): "Use my location" while the desktop may still
    // ask about the location; none: no button.
    property var location: null
    // Which sections this page draws: "brief" (the Daily Brief), "day" (Through the day and the
    // offers turned down), or "" for both; the Suggestions tab places the two apart.
    property string part: ""

    objectName: "proactiveSettingsPage"
    spacing: 18
    readonly property var modes: ["show", "notify", "off"]
    readonly property var briefLabels: ["Show it when I first unlock", "Send a notification", "Off"]
    readonly property var eveningLabels: ["Show it in the evening", "Send a notification", "Off"]
    readonly property bool showsBrief: page.part !== "day" && page.has("brief") && page.settings !== null
    readonly property bool showsDay: page.part !== "brief" && page.settings !== null
                                     && ["evening", "recap", "meetingPrep", "diskAlert", "habits"].some(f => page.has(f))

    function has(feature) { return page.features.indexOf(feature) >= 0 }
    // "7:00", "18:00": the same whatever the clock setting.
    function hourText(h) { return h + ":00" }
    function range(from, to) { const all = []; for (let h = from; h < to; ++h) all.push(h); return all }

    component HourLine: RowLayout {
        id: hourLine
        property string label
        property int hour
        property var hours: []
        signal picked(int hour)
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: hourLine.label; color: Theme.primary; Layout.fillWidth: true }
        ComboBox {
            objectName: "hour"
            implicitWidth: 120
            model: hourLine.hours
            // A stored hour that isn't offered shows no choice until one is picked.
            currentIndex: hourLine.hours.indexOf(hourLine.hour)
            displayText: currentIndex >= 0 ? page.hourText(hourLine.hours[currentIndex]) : ""
            delegate: ItemDelegate {
                contentItem: ControlText {}
                required property int index
                width: ListView.view ? ListView.view.width : implicitWidth
                text: page.hourText(hourLine.hours[index])
            }
            Accessible.name: hourLine.label
            onActivated: index => hourLine.picked(hourLine.hours[index])
        }
    }

    component ModeLine: RowLayout {
        id: modeLine
        property string label
        property string mode
        property var labels: []
        property string tip
        signal picked(string mode)
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: modeLine.label; color: Theme.primary; Layout.fillWidth: true }
        PlainComboBox {
            id: modeBox
            objectName: "mode"
            implicitWidth: 260
            model: modeLine.labels
            // A stored text that is none of the three shows no choice.
            currentIndex: page.modes.indexOf(modeLine.mode)
            Accessible.name: modeLine.label
            Accessible.description: modeLine.tip
            onActivated: index => modeLine.picked(page.modes[index])
            PlainToolTip {
                objectName: "tip"
                visible: modeLine.tip.length > 0 && modeBox.hovered
                delay: 800
                text: modeLine.tip
            }
        }
    }

    FormSection {
        objectName: "briefSection"
        visible: page.showsBrief
        header: "Daily Brief"
        ModeLine {
            objectName: "briefMode"
            label: "Daily Brief"
            labels: page.briefLabels
            mode: page.settings ? page.settings.brief : "show"
            onPicked: mode => page.settings.brief = mode
        }
        // Off hides what only a brief uses; each keeps its value for when it is on again.
        HourLine {
            objectName: "briefHour"
            visible: page.settings ? page.settings.brief !== "off" : true
            label: "From"
            hours: page.range(5, 12)
            hour: page.settings ? page.settings.briefHour : 7
            onPicked: hour => page.settings.briefHour = hour
        }
        SwitchRow {
            objectName: "briefSpeak"
            visible: page.settings ? page.settings.brief !== "off" : true
            title: "Read it aloud"
            checked: page.settings ? page.settings.briefSpeak : false
            onToggled: on => page.settings.briefSpeak = on
        }
        // The city whose weather the brief shows (empty: where the computer is), while the brief has
        // a weather.
        RowLayout {
            objectName: "briefCityRow"
            visible: page.has("weather") && (page.settings ? page.settings.brief !== "off" : true)
            Layout.fillWidth: true
            Label { text: "City for the weather"; color: Theme.primary; Layout.fillWidth: true }
            // The field and its button in a positioner, which places the button the moment the
            // desktop's answer brings it, also when that comes while the page is being made.
            Row {
                spacing: 6
                Layout.alignment: Qt.AlignVCenter
                TextField {
                    objectName: "briefCity"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 220
                    placeholderText: "Uses your location if allowed"
                    placeholderTextColor: Theme.secondary
                    text: page.settings ? page.settings.briefCity : ""
                    Accessible.name: "City for the weather"
                    // Written as it is typed: a window closed from the field keeps what was typed.
                    onTextEdited: if (page.settings && text !== page.settings.briefCity) page.settings.briefCity = text
                }
                Button {
                    objectName: "useMyLocation"
                    visible: page.location !== null && page.location.offered
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Use my location"
                    onClicked: page.location.ask()
                }
            }
        }
    }

    FormSection {
        objectName: "daySection"
        visible: page.showsDay
        header: "Through the day"
        ModeLine {
            objectName: "eveningMode"
            visible: page.has("evening")
            label: "Evening wind-down"
            labels: page.eveningLabels
            tip: "Your day, what's still open, tomorrow, and a bedtime from tomorrow's first meeting and your sleep \u2014 plus a nudge if you're still up long after it."
            mode: page.settings ? page.settings.evening : "show"
            onPicked: mode => page.settings.evening = mode
        }
        HourLine {
            objectName: "eveningHour"
            visible: page.has("evening") && (page.settings ? page.settings.evening !== "off" : true)
            label: "From"
            hours: page.range(18, 24)
            hour: page.settings ? page.settings.eveningHour : 21
            onPicked: hour => page.settings.eveningHour = hour
        }
        SwitchRow {
            objectName: "recap"
            visible: page.has("recap")
            title: "Evening recap"
            checked: page.settings ? page.settings.recap : true
            onToggled: on => page.settings.recap = on
        }
        HourLine {
            objectName: "recapHour"
            visible: page.has("recap") && (page.settings ? page.settings.recap : true)
            label: "At"
            hours: page.range(16, 23)
            hour: page.settings ? page.settings.recapHour : 18
            onPicked: hour => page.settings.recapHour = hour
        }
        SwitchRow {
            objectName: "meetingPrep"
            visible: page.has("meetingPrep")
            title: "Brief me before meetings"
            checked: page.settings ? page.settings.meetingPrep : true
            onToggled: on => page.settings.meetingPrep = on
        }
        RowLayout {
            objectName: "prepMinutesRow"
            visible: page.has("meetingPrep") && (page.settings ? page.settings.meetingPrep : true)
            Layout.fillWidth: true
            Label { text: "Minutes before"; color: Theme.primary; Layout.fillWidth: true }
            PlainComboBox {
                objectName: "prepMinutes"
                implicitWidth: 120
                // A stored count that isn't offered shows no choice until one is picked.
                readonly property var choices: [2, 5, 10, 15]
                model: choices
                currentIndex: choices.indexOf(page.settings ? page.settings.prepMinutes : 5)
                displayText: currentIndex >= 0 ? String(choices[currentIndex]) : ""
                Accessible.name: "Minutes before"
                onActivated: index => page.settings.prepMinutes = choices[index]
            }
        }
        SwitchRow {
            objectName: "diskAlert"
            visible: page.has("diskAlert")
            title: "Warn me when disk space is low"
            checked: page.settings ? page.settings.diskAlert : true
            onToggled: on => page.settings.diskAlert = on
        }
        SwitchRow {
            objectName: "habits"
            visible: page.has("habits")
            title: "Suggest automations from my habits"
            checked: page.settings ? page.settings.habitSuggestions : true
            onToggled: on => page.settings.habitSuggestions = on
        }
    }

    FormSection {
        objectName: "mutedSection"
        visible: page.part !== "brief" && page.outcomes !== null && page.outcomes.muted.length > 0
        header: "Not for me"
        footer: "Suggestions you turned down for good. Offer one again and it can come back."
        Repeater {
            model: page.outcomes ? page.outcomes.muted : []
            delegate: RowLayout {
                required property int index
                required property string modelData
                objectName: "muted_" + modelData
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    text: page.outcomes ? page.outcomes.mutedTitles[index] : modelData
                    color: Theme.primary
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                }
                Button {
                    objectName: "unmute"
                    text: "Offer again"
                    Accessible.name: "Offer again: " + (page.outcomes ? page.outcomes.mutedTitles[index] : modelData)
                    onClicked: page.outcomes.unmute(modelData)
                }
            }
        }
    }
}
