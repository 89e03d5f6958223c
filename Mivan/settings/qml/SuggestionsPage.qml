// The Suggestions tab: the sections areas bring (what the assistant does unasked) in the tab's
// order: the computer's alerts, the Daily Brief, Your day, what comes through the day, then any
// other area's in the order of the areas; last, how far Mivel acts on its own.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

SettingsPage {
    id: suggestionsPage

    readonly property var autonomy: models.autonomy || null
    // Each {page, properties}.
    property var areaSections: []
    // Where a section goes: by its page's file, the proactive page by its part.
    function rank(section) {
        const file = String(section.page).split("/").pop()
        const part = section.properties ? section.properties.part : undefined
        if (file === "MacAlertSettings.qml")
            return 0
        if (file === "ProactiveSettingsTab.qml")
            return part === "brief" ? 1 : 3
        if (file === "YourDaySettings.qml")
            return 2
        return 4
    }
    readonly property var orderedSections: {
        const indexed = suggestionsPage.areaSections.map((s, i) => ({ s: s, i: i }))
        indexed.sort((a, b) => (rank(a.s) - rank(b.s)) || (a.i - b.i))
        return indexed.map(e => e.s)
    }

    Repeater {
        model: suggestionsPage.orderedSections
        delegate: Loader {
            objectName: "areaSection"
            Layout.fillWidth: true
            Component.onCompleted: setSource(modelData.page, modelData.properties || {})
        }
    }

    FormSection {
        objectName: "autonomySection"
        header: "Mivel acts on its own"
        footer: "On Autopilot, what you ask for runs without a confirm step too: files go to the Trash, and each change shows in the answer with Undo \u2014 or Ctrl+Z, or History \u2192 What Mivel did. Terminal commands, forgetting memories and meeting recordings still ask."

        RowLayout {
            Layout.fillWidth: true
            Label { text: "When Mivel can help"; color: Theme.primary }
            Item { Layout.fillWidth: true }
            PlainComboBox {
                objectName: "autonomy"
                implicitWidth: 340
                model: suggestionsPage.autonomy ? suggestionsPage.autonomy.labels : []
                currentIndex: suggestionsPage.autonomy ? suggestionsPage.autonomy.levelIndex : 1
                Accessible.name: "When Mivel can help"
                onActivated: index => suggestionsPage.autonomy.setLevelIndex(index)
            }
        }

        SwitchRow {
            objectName: "anticipateMeetings"
            visible: suggestionsPage.autonomy !== null && suggestionsPage.autonomy.levelIndex !== 2
            title: "Get me ready before meetings"
            detail: "A brief from your memory, mail and notes, ready a few minutes before \u2014 click the notification to read it."
            checked: suggestionsPage.autonomy ? suggestionsPage.autonomy.meetings : false
            onToggled: on => suggestionsPage.autonomy.meetings = on
        }
        SwitchRow {
            objectName: "anticipateDownloads"
            visible: suggestionsPage.autonomy !== null && suggestionsPage.autonomy.levelIndex !== 2
            title: "File new downloads where they belong"
            detail: "Invoices next to your invoices, a contract in its client's folder. Only when it's clear; Undo puts it back."
            checked: suggestionsPage.autonomy ? suggestionsPage.autonomy.downloads : false
            onToggled: on => suggestionsPage.autonomy.downloads = on
        }
        SwitchRow {
            objectName: "anticipateDiskSpace"
            visible: suggestionsPage.autonomy !== null && suggestionsPage.autonomy.levelIndex !== 2
            title: "Make room when the disk is low"
            detail: "Old installers in Downloads go to the Trash. Nothing is deleted for good."
            checked: suggestionsPage.autonomy ? suggestionsPage.autonomy.diskSpace : false
            onToggled: on => suggestionsPage.autonomy.diskSpace = on
        }
    }

    Item { implicitHeight: 12 }
}
