import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// One line under the composer's text showing what voice is doing: the assistant speaking (with
// Stop), listening (with live level bars), or why listening couldn't start (with the settings
// page that fixes it and a close button). Takes no room when there is nothing to show. Every
// value is the dictation's (`dictation`, the voice area's one Dictation).
Item {
    id: root

    required property QtObject dictation
    readonly property string mode: dictation ? dictation.strip : ""

    visible: mode.length > 0
    implicitHeight: !visible ? 0 : (mode === "problem" ? problemRow.implicitHeight : 22)
    Accessible.role: Accessible.StatusBar
    Accessible.name: mode === "listening" ? listeningText.text : mode === "speaking" ? speakingText.text
                                          : mode === "problem" ? root.dictation.problem : ""

    RowLayout {
        objectName: "speakingStrip"
        visible: root.mode === "speaking"
        anchors.fill: parent
        spacing: 8
        Symbol { name: "speaker.wave.2.fill"; size: 12; color: Theme.violet }
        Text {
            id: speakingText
            // Listening over the speech: the user can interrupt it by voice.
            text: root.dictation && root.dictation.overVoice.length > 0
                  ? "Speaking — say “stop” to interrupt, or press Esc" : "Speaking — press Esc to stop"
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.secondary
        }
        Item { Layout.fillWidth: true }
        GlassButton {
            objectName: "stopSpeakingButton"
            text: "Stop"
            symbol: "stop.fill"
            fontSize: 11.5
            Accessible.name: "Stop"
            onClicked: root.dictation.stopSpeaking()
        }
    }

    RowLayout {
        objectName: "listeningStrip"
        visible: root.mode === "listening"
        anchors.fill: parent
        spacing: 8
        Symbol { name: "waveform"; size: 12; font.weight: Font.DemiBold; color: Theme.violet }
        Row {
            spacing: 2
            Layout.alignment: Qt.AlignVCenter
            Repeater {
                model: root.dictation ? root.dictation.barHeights : []
                Rectangle {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    width: 3
                    height: modelData
                    radius: 1.5
                    color: Theme.violet
                    opacity: 0.85
                    Behavior on height { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }
                }
            }
        }
        Text {
            id: listeningText
            text: "Listening… I'll send it when you stop talking"
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.secondary
        }
        Item { Layout.fillWidth: true }
    }

    RowLayout {
        id: problemRow
        objectName: "problemStrip"
        visible: root.mode === "problem"
        width: parent.width
        spacing: 8
        Symbol { name: "mic.slash.fill"; size: 12; color: Theme.orange; Layout.alignment: Qt.AlignVCenter }
        Text {
            objectName: "voiceProblem"
            text: root.dictation ? root.dictation.problem : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.primary
            Layout.fillWidth: true
        }
        GlassButton {
            objectName: "voiceSettingsButton"
            visible: root.dictation !== null && root.dictation.canOpenSettings
            text: "Open Settings"
            Accessible.name: "Open Settings"
            onClicked: root.dictation.openSettings()
        }
        IconButton {
            objectName: "dismissVoiceProblem"
            symbol: "xmark"
            help: "Dismiss"
            size: 10
            onClicked: root.dictation.dismissProblem()
        }
    }
}
