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
    // Which sections show: "brief", "evening", "recap", "meetingPrep", "diskAlert", "habits".
    property var features: []

    objectName: "proactiveSettingsPage"
    spacing: 18

    readonly property var modes: ["show", "notify", "off"]
    readonly property var modeLabels: ["Open the window", "Send a notification", "Off"]

    function has(feature) { return page.features.indexOf(feature) >= 0 }
    function hourText(h) { return (h < 10 ? "0" : "") + h + ":00" }
    // A mode text as the checks read it: anything but "show" and "off" is a notification.
    function modeIndex(mode) { return mode === "show" ? 0 : mode === "off" ? 2 : 1 }

    component Section: ColumnLayout {
        id: section
        property string header
        property string footer
        default property alias rows: body.data
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: header
        Label { text: section.header; font.bold: true; color: Theme.ink; Layout.leftMargin: 4 }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: body.implicitHeight + 24
            radius: 10
            color: Theme.groupFill
            border.color: Theme.outline
            ColumnLayout {
                id: body
                anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
                anchors.margins: 12
                spacing: 10
            }
        }
        Label {
            visible: section.footer.length > 0
            text: section.footer
            color: Theme.secondary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.leftMargin: 4
        }
    }

    component SwitchLine: RowLayout {
        id: line
        property string label
        property bool on
        signal flipped(bool on)
        Layout.fillWidth: true
        Label { text: line.label; color: Theme.primary; Layout.fillWidth: true; wrapMode: Text.WordWrap }
        ToggleSwitch {
            objectName: "switch"
            checked: line.on
            Accessible.name: line.label
            onToggled: {
                line.flipped(checked)
                checked = Qt.binding(() => line.on)
            }
        }
    }

    component HourLine: RowLayout {
        id: hourLine
        property string label
        property int hour
        signal picked(int hour)
        Layout.fillWidth: true
        Label { text: hourLine.label; color: Theme.primary; Layout.fillWidth: true }
        ComboBox {
            objectName: "hour"
            implicitWidth: 120
            model: 24
            displayText: page.hourText(hourLine.hour)
            delegate: ItemDelegate {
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
        Label { text: modeLine.label; color: Theme.primary; Layout.fillWidth: true }
        ComboBox {
            objectName: "mode"
            implicitWidth: 220
            model: page.modeLabels
            currentIndex: page.modeIndex(modeLine.mode)
            Accessible.name: modeLine.label
            onActivated: index => modeLine.picked(page.modes[index])
        }
    }

    Section {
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
        SwitchLine {
            objectName: "briefSpeak"
            label: "Read it aloud"
            on: page.settings ? page.settings.briefSpeak : false
            onFlipped: on => page.settings.briefSpeak = on
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: "Weather for"; color: Theme.primary; Layout.fillWidth: true }
            TextField {
                objectName: "briefCity"
                implicitWidth: 220
                placeholderText: "Where you are"
                placeholderTextColor: Theme.secondary
                text: page.settings ? page.settings.briefCity : ""
                Accessible.name: "Weather for"
                onEditingFinished: if (page.settings && text !== page.settings.briefCity) page.settings.briefCity = text
            }
        }
    }

    Section {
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

    Section {
        objectName: "recapSection"
        visible: page.has("recap") && page.settings !== null
        header: "End of the day"
        SwitchLine {
            objectName: "recap"
            label: "Recap of my day"
            on: page.settings ? page.settings.recap : true
            onFlipped: on => page.settings.recap = on
        }
        HourLine {
            objectName: "recapHour"
            visible: page.settings ? page.settings.recap : true
            label: "Not before"
            hour: page.settings ? page.settings.recapHour : 18
            onPicked: hour => page.settings.recapHour = hour
        }
    }

    Section {
        objectName: "meetingSection"
        visible: page.has("meetingPrep") && page.settings !== null
        header: "Meetings"
        SwitchLine {
            objectName: "meetingPrep"
            label: "Brief me before meetings"
            on: page.settings ? page.settings.meetingPrep : true
            onFlipped: on => page.settings.meetingPrep = on
        }
        RowLayout {
            objectName: "prepMinutesRow"
            visible: page.settings ? page.settings.meetingPrep : true
            Layout.fillWidth: true
            Label { text: "Minutes before"; color: Theme.primary; Layout.fillWidth: true }
            ComboBox {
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

    Section {
        objectName: "computerSection"
        visible: (page.has("diskAlert") || page.has("habits")) && page.settings !== null
        header: "This computer"
        SwitchLine {
            objectName: "diskAlert"
            visible: page.has("diskAlert")
            label: "Warn me when disk space is low"
            on: page.settings ? page.settings.diskAlert : true
            onFlipped: on => page.settings.diskAlert = on
        }
        SwitchLine {
            objectName: "habits"
            visible: page.has("habits")
            label: "Suggest automations from my habits"
            on: page.settings ? page.settings.habitSuggestions : true
            onFlipped: on => page.settings.habitSuggestions = on
        }
    }

    Section {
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
