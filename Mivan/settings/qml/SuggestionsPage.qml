// The Suggestions tab: how far Mivel acts on its own, then the sections areas bring (what the
// assistant does unasked: the proactive choices, the computer's alerts), in the order of the areas.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

SettingsPage {
    id: suggestionsPage

    readonly property var autonomy: models.autonomy || null
    // Each {page, properties}.
    property var areaSections: []

    FormSection {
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

        // Meeting briefs have one switch, "Brief me before meetings" under Meetings below; the
        // built-in meeting routine follows it.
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

    Repeater {
        model: suggestionsPage.areaSections
        delegate: Loader {
            objectName: "areaSection"
            Layout.fillWidth: true
            Component.onCompleted: setSource(modelData.page, modelData.properties || {})
        }
    }

    Item { implicitHeight: 12 }
}
