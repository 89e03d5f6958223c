// "What your AI reads": the consent switch, the pause switch, the reader's status line and the
// Update control (shown only when the reader is there). Draws an UnderstandingSection.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

MailSection {
    id: section

    property var model: null

    header: "What your AI reads"
    objectName: "understandingSection"

    MailSwitchRow {
        objectName: "consentSwitch"
        title: "Let your AI read everything"
        detail: "Your whole mail with its attachments, and your documents: personal and medical too. It decides what each one is. Wearable numbers stay out. Off: nothing new is read, and what's kept stays."
        checked: section.model ? section.model.on : false
        // on asks first (the question below); off is at once
        onToggled: on => section.model.request(on)
    }

    ColumnLayout {
        objectName: "consentQuestion"
        visible: section.model ? section.model.asking : false
        Layout.fillWidth: true
        spacing: 6

        Label {
            text: section.model ? section.model.question : ""
            textFormat: Text.PlainText
            font.bold: true
            color: Theme.primary
            Layout.fillWidth: true
        }
        Label {
            text: section.model ? section.model.questionDetail : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: Theme.secondary
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Button {
                objectName: "consentNo"
                text: "Not now"
                Accessible.name: text
                onClicked: section.model.answer(false)
            }
            Button {
                objectName: "consentYes"
                text: "Let my AI read everything"
                Accessible.name: text
                onClicked: section.model.answer(true)
            }
        }
    }

    MailSwitchRow {
        objectName: "pauseSwitch"
        visible: section.model ? section.model.on : false
        title: "Pause reading"
        detail: "Nothing more goes to your AI until you turn this off. What's waiting stays in line."
        checked: section.model ? section.model.paused : false
        onToggled: on => section.model.paused = on
    }

    RowLayout {
        visible: section.model ? section.model.on && (section.model.statusLine.length > 0 || section.model.updateShown) : false
        Layout.fillWidth: true
        spacing: 8

        Label {
            objectName: "statusLine"
            text: section.model ? section.model.statusLine : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        Button {
            id: update
            objectName: "updateButton"
            visible: section.model ? section.model.updateShown : false
            enabled: section.model ? !section.model.updating : false
            text: section.model && section.model.updating ? "Updating" : "Update"
            Accessible.name: text
            PlainToolTip {
                visible: update.hovered
                text: section.model ? section.model.updateHelp : ""
            }
            onClicked: section.model.update()
        }
        Spinner {
            visible: section.model ? section.model.updating : false
            size: 14
        }
    }

    Shortcut {
        sequence: "Ctrl+R"
        enabled: section.model ? section.model.updateShown && section.visible : false
        onActivated: section.model.update()
    }
}
