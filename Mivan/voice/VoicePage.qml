import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// Settings › Voice: the voice switch, and while it is on, reading answers aloud, interrupting
// them by talking over them and listening for a reply. `voice` is a DictationSettings. Each switch writes its setting when the user
// turns it and shows the stored value otherwise.
ColumnLayout {
    id: page

    required property QtObject voice

    Layout.fillWidth: true
    spacing: 20

    component Row: RowLayout {
        id: row
        property string title
        property string detail
        property bool checked
        signal toggled(bool on)
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                text: row.title
                color: row.enabled ? Theme.primary : Theme.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: row.detail
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                color: Theme.secondary
                Layout.fillWidth: true
            }
        }
        ToggleSwitch {
            objectName: "switch"
            Layout.alignment: Qt.AlignTop
            checked: row.checked
            Accessible.name: row.title
            onToggled: {
                const wanted = checked
                row.toggled(wanted)
                checked = Qt.binding(function() { return row.checked })
            }
        }
    }

    component Group: ColumnLayout {
        id: group
        property string header
        default property alias rows: body.data
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: header
        Label {
            textFormat: Text.PlainText
            visible: group.header.length > 0
            text: group.header
            font.bold: true
            color: Theme.ink
            Layout.leftMargin: 4
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: body.implicitHeight + 24
            radius: 10
            color: Theme.groupFill
            border.color: Theme.outline
            ColumnLayout {
                id: body
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 10
            }
        }
    }

    Group {
        Row {
            objectName: "voiceSwitch"
            title: "Talk with Mivel by voice"
            detail: "The mic button and spoken answers. Off: Mivel never opens the microphone or speaks; typing works as ever."
            checked: page.voice.voiceOn
            onToggled: (on) => page.voice.voiceOn = on
        }
    }

    Group {
        header: "Speaking"
        enabled: page.voice.voiceOn
        Row {
            objectName: "speakAnswersSwitch"
            title: "Read answers aloud when I talk to Mivel"
            detail: "The answer to a spoken request is read with this computer's voice."
            checked: page.voice.speakAnswers
            onToggled: (on) => page.voice.speakAnswers = on
        }
        Row {
            objectName: "talkOverSwitch"
            visible: page.voice.speakAnswers
            title: "Say “stop” or “wait” to interrupt Mivel"
            detail: "While it answers out loud, the microphone stays on to hear you talk over it — on this computer only."
            checked: page.voice.talkOver
            onToggled: (on) => page.voice.talkOver = on
        }
        Row {
            objectName: "followUpSwitch"
            visible: page.voice.speakAnswers
            title: "Keep the conversation going"
            detail: "After answering out loud, Mivel listens for your reply. Stay quiet for 10 seconds, or say “thanks” or “that's all”, to end it."
            checked: page.voice.followUp
            onToggled: (on) => page.voice.followUp = on
        }
    }
}
