import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Settings

// Settings › Voice: the voice switch, and while it is on, reading answers aloud and listening
// for a reply. `voice` is a DictationSettings.
ColumnLayout {
    id: page

    required property QtObject voice

    Layout.fillWidth: true
    spacing: 20

    FormSection {
        SwitchRow {
            objectName: "voiceSwitch"
            title: "Talk with Mivel by voice"
            detail: "The mic button and spoken answers. Off: Mivel never opens the microphone or speaks; typing works as ever."
            checked: page.voice.voiceOn
            onToggled: (on) => page.voice.voiceOn = on
        }
    }

    FormSection {
        header: "Speaking"
        enabled: page.voice.voiceOn
        SwitchRow {
            objectName: "speakAnswersSwitch"
            title: "Read answers aloud when I talk to Mivel"
            detail: "The answer to a spoken request is read with this computer's voice."
            checked: page.voice.speakAnswers
            onToggled: (on) => page.voice.speakAnswers = on
        }
        SwitchRow {
            objectName: "followUpSwitch"
            visible: page.voice.speakAnswers
            title: "Keep the conversation going"
            detail: "After answering out loud, Mivel listens for your reply. Stay quiet for 10 seconds, or say “thanks” or “that's all”, to end it."
            checked: page.voice.followUp
            onToggled: (on) => page.voice.followUp = on
        }
    }
}
