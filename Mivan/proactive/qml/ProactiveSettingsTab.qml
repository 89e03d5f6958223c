// The proactive choices in the settings window: the morning brief, the evening wind-down, the
// end-of-day recap, meeting preparation, the low-disk warning and habit suggestions. Only the
// sections of what this build does on its own show (`features`); every control writes its
// setting at once.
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
    // Which sections show: "brief", "evening", "recap", "meetingPrep", "diskAlert", "habits"
    // ("weather": the brief's place for its weather).
    property var features: []

    objectName: "proactiveSettingsPage"
    spacing: 18

    readonly property var modes: ["show", "notify", "off"]
    readonly property var modeLabels: ["Open the window", "Send a notification", "Off"]

    function has(feature) { return page.features.indexOf(feature) >= 0 }
    function hourText(h) { return (h < 10 ? "0" : "") + h + ":00" }
    // A mode text as the checks read it: anything but "show" and "off" is a notification.
    function modeIndex(mode) { return mode === "show" ? 0 : mode === "off" ? 2 : 1 }

    component HourLine: RowLayout {
        id: hourLine
        property string label
        property int hour
        signal picked(int hour)
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: hourLine.label; color: Theme.primary; Layout.fillWidth: true }
        ComboBox {
            objectName: "hour"
            implicitWidth: 120
            model: 24
            displayText: page.hourText(hourLine.hour)
            delegate: ItemDelegate {
                contentItem: ControlText {}
                required property int index
                width: ListView.view ? ListView.view.width : implicitWidth
                text: page.hourText(index)
            }
            currentIndex: hourLine.hour >= 0 && hourLine.hour < 24 ? hourLine.hour : -1
            Accessible.name: hourLine.label
            onActivated: index => hourLine.picked(index)
        }
    }

    component ModeLine: RowLayout {
        id: modeLine
        property string label
        property string mode
        signal picked(string mode)
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: modeLine.label; color: Theme.primary; Layout.fillWidth: true }
        PlainComboBox {
            objectName: "mode"
            implicitWidth: 220
            model: page.modeLabels
            currentIndex: page.modeIndex(modeLine.mode)
            Accessible.name: modeLine.label
            onActivated: index => modeLine.picked(page.modes[index])
        }
    }

    FormSection {
        objectName: "briefSection"
        visible: page.has("brief") && page.settings !== null
        header: "Morning brief"
        footer: "Your day at a glance the first time you're at the computer after the hour you choose."
        ModeLine {
            objectName: "briefMode"
            label: "How it comes"
            mode: page.settings ? page.settings.brief : "show"
            onPicked: mode => page.settings.brief = mode
        }
        HourLine {
            objectName: "briefHour"
            label: "Not before"
            hour: page.settings ? page.settings.briefHour : 7
            onPicked: hour => page.settings.briefHour = hour
        }
        SwitchRow {
            objectName: "briefSpeak"
            title: "Read it aloud"
            checked: page.settings ? page.settings.briefSpeak : false
            onToggled: on => page.settings.briefSpeak = on
        }
        // The city whose weather the brief shows (empty: where the computer is), while the brief has
        // a weather.
        RowLayout {
            objectName: "briefCityRow"
            visible: page.has("weather")
            Layout.fillWidth: true
            Label { text: "City for the weather"; color: Theme.primary; Layout.fillWidth: true }
            TextField {
                objectName: "briefCity"
                implicitWidth: 220
                placeholderText: "Uses your location if allowed"
                placeholderTextColor: Theme.secondary
                text: page.settings ? page.settings.briefCity : ""
                Accessible.name: "City for the weather"
                onEditingFinished: if (page.settings && text !== page.settings.briefCity) page.settings.briefCity = text
            }
        }
    }

    FormSection {
        objectName: "eveningSection"
        visible: page.has("evening") && page.settings !== null
        header: "Evening wind-down"
        footer: "Off also stops the nudge when you're up past your bedtime."
        ModeLine {
            objectName: "eveningMode"
            label: "How it comes"
            mode: page.settings ? page.settings.evening : "show"
            onPicked: mode => page.settings.evening = mode
        }
        HourLine {
            objectName: "eveningHour"
            label: "Not before"
            hour: page.settings ? page.settings.eveningHour : 21
            onPicked: hour => page.settings.eveningHour = hour
        }
    }

    FormSection {
        objectName: "recapSection"
        visible: page.has("recap") && page.settings !== null
        header: "End of the day"
        SwitchRow {
            objectName: "recap"
            title: "Recap of my day"
            checked: page.settings ? page.settings.recap : true
            onToggled: on => page.settings.recap = on
        }
        HourLine {
            objectName: "recapHour"
            visible: page.settings ? page.settings.recap : true
            label: "Not before"
            hour: page.settings ? page.settings.recapHour : 18
            onPicked: hour => page.settings.recapHour = hour
        }
    }

    FormSection {
        objectName: "meetingSection"
        visible: page.has("meetingPrep") && page.settings !== null
        header: "Meetings"
        SwitchRow {
            objectName: "meetingPrep"
            title: "Brief me before meetings"
            checked: page.settings ? page.settings.meetingPrep : true
            onToggled: on => page.settings.meetingPrep = on
        }
        RowLayout {
            objectName: "prepMinutesRow"
            visible: page.settings ? page.settings.meetingPrep : true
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
    }

    FormSection {
        objectName: "computerSection"
        visible: (page.has("diskAlert") || page.has("habits")) && page.settings !== null
        header: "This computer"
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
        visible: page.outcomes !== null && page.outcomes.muted.length > 0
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
