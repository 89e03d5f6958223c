import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// Settings › Voice: the voice switch; "Speaking": when answers are read aloud, the system
// voice's voice with its sample, interrupting a reading by talking over it and listening for a
// reply; "Snap to talk": the double-snap listener and its greeting. Both sections show but can't
// be used while voice is off; snapping not either without a sound server, and it says why.
// `voice` is a DictationSettings. Each control writes its setting when the user changes it and
// shows the stored value otherwise.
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
        property string help // shown on hover, for a row without a second line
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
                visible: row.detail.length > 0
                text: row.detail
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                color: Theme.secondary
                Layout.fillWidth: true
            }
        }
        HoverHandler { id: rowHover; enabled: row.help.length > 0 }
        PlainToolTip {
            objectName: "help"
            visible: row.help.length > 0 && rowHover.hovered
            delay: 600
            text: row.help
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

    component Line: Label {
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        color: Theme.secondary
        Layout.fillWidth: true
    }

    Group {
        Row {
            objectName: "voiceSwitch"
            title: "Talk with Mivel by voice"
            detail: "The mic button, holding the shortcut, snapping and spoken answers. Off: Mivel never opens the microphone or speaks; typing works as ever."
            checked: page.voice.voiceOn
            onToggled: (on) => page.voice.voiceOn = on
        }
    }

    Group {
        header: "Speaking"
        enabled: page.voice.voiceOn
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                textFormat: Text.PlainText
                text: "Speak answers"
                color: parent.enabled ? Theme.primary : Theme.secondary
                Layout.fillWidth: true
            }
            PlainComboBox {
                objectName: "speakWhen"
                implicitWidth: 220
                model: page.voice.speakWhenTexts
                currentIndex: page.voice.speakWhenIndex
                Accessible.name: "Speak answers"
                onActivated: (index) => {
                    page.voice.speakWhenIndex = index
                    currentIndex = Qt.binding(function() { return page.voice.speakWhenIndex })
                }
            }
        }
        // The neural voice: which of its two voices, a sample, and where its one-time download is.
        ColumnLayout {
            objectName: "naturalVoiceRow"
            visible: page.voice.readsAloud && page.voice.naturalState !== "none"
            onVisibleChanged: if (visible) page.voice.prepareNatural()
            Component.onCompleted: if (visible) page.voice.prepareNatural()
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label {
                    textFormat: Text.PlainText
                    text: "Natural voice"
                    color: parent.enabled ? Theme.primary : Theme.secondary
                    Layout.fillWidth: true
                }
                PlainComboBox {
                    objectName: "naturalVoicePicker"
                    implicitWidth: 260
                    model: page.voice.naturalVoiceTexts
                    currentIndex: page.voice.naturalVoiceIndex
                    Accessible.name: "Natural voice"
                    onActivated: (index) => {
                        page.voice.chooseNaturalVoice(index)
                        currentIndex = Qt.binding(function() { return page.voice.naturalVoiceIndex })
                    }
                }
                Button {
                    id: naturalPlay
                    objectName: "playNaturalSample"
                    text: "Play"
                    Accessible.name: "Play the natural voice"
                    contentItem: RowLayout {
                        spacing: 5
                        Symbol {
                            name: "play.fill"
                            size: 10
                            color: naturalPlay.palette.buttonText
                        }
                        Text {
                            text: naturalPlay.text
                            textFormat: Text.PlainText
                            font: naturalPlay.font
                            color: naturalPlay.palette.buttonText
                        }
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: "Hear how Mivel sounds"
                    onClicked: page.voice.playSample()
                }
            }
            RowLayout {
                objectName: "naturalStatus"
                property string state: page.voice.naturalState
                visible: state !== "none"
                Layout.fillWidth: true
                spacing: 8
                Spinner {
                    visible: parent.state === "preparing"
                    size: 11
                    color: Theme.secondary
                }
                Symbol {
                    visible: parent.state !== "preparing"
                    name: parent.state === "unsupported" ? "info.circle"
                        : parent.state === "failed" ? "exclamationmark.triangle.fill" : "checkmark.seal.fill"
                    size: 11
                    color: parent.state === "failed" ? Theme.orange : Theme.secondary
                }
                Line {
                    objectName: "naturalStatusText"
                    color: parent.state === "failed" ? Theme.orange : Theme.secondary
                    text: page.voice.naturalText
                }
                GraphiteButton {
                    objectName: "naturalTryAgain"
                    visible: parent.state === "failed"
                    text: "Try again"
                    onClicked: page.voice.prepareNatural()
                }
            }
            Line {
                objectName: "naturalProgress"
                visible: text.length > 0
                text: page.voice.naturalProgress
            }
            Line {
                objectName: "speakingWith"
                text: page.voice.speakingWith
            }
        }
        ColumnLayout {
            objectName: "voiceRow"
            visible: page.voice.readsAloud
            onVisibleChanged: if (visible) page.voice.loadVoices()
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label {
                    textFormat: Text.PlainText
                    text: "Desktop voice"
                    color: parent.enabled ? Theme.primary : Theme.secondary
                    Layout.fillWidth: true
                }
                PlainComboBox {
                    objectName: "voicePicker"
                    implicitWidth: 260
                    model: page.voice.voiceTexts
                    currentIndex: page.voice.voiceIndex
                    Accessible.name: "Desktop voice"
                    onActivated: (index) => {
                        page.voice.chooseVoice(index)
                        currentIndex = Qt.binding(function() { return page.voice.voiceIndex })
                    }
                }
                Button {
                    id: playButton
                    objectName: "playSample"
                    text: "Play"
                    Accessible.name: "Play"
                    contentItem: RowLayout {
                        spacing: 5
                        Symbol {
                            objectName: "playSymbol"
                            name: "play.fill"
                            size: 10
                            color: playButton.palette.buttonText
                        }
                        Text {
                            text: playButton.text
                            textFormat: Text.PlainText
                            font: playButton.font
                            color: playButton.palette.buttonText
                        }
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: "Hear how Mivel sounds"
                    onClicked: page.voice.playSample()
                }
            }
            // What the voice can do on this computer right now.
            RowLayout {
                objectName: "voiceStatus"
                property string state: page.voice.voiceMissing.length > 0 ? "unsupported"
                                     : page.voice.voicesLoading ? "loading"
                                     : page.voice.voicesProblem.length > 0 ? "failed" : "ready"
                Layout.fillWidth: true
                spacing: 8
                Spinner {
                    visible: parent.state === "loading"
                    size: 11
                    color: Theme.secondary
                }
                Symbol {
                    visible: parent.state !== "loading"
                    name: parent.state === "unsupported" ? "info.circle"
                        : parent.state === "failed" ? "exclamationmark.triangle.fill" : "checkmark.seal.fill"
                    size: 11
                    color: parent.state === "failed" ? Theme.orange : Theme.secondary
                }
                Line {
                    objectName: "voiceStatusText"
                    color: parent.state === "failed" ? Theme.orange : Theme.secondary
                    text: parent.state === "unsupported" ? page.voice.voiceMissing
                        : parent.state === "loading" ? "Looking for this computer's voices…"
                        : parent.state === "failed" ? page.voice.voicesProblem
                        : "Speaks on this computer — nothing you hear is sent anywhere."
                }
                GraphiteButton {
                    objectName: "voiceTryAgain"
                    visible: parent.state === "failed"
                    text: "Try again"
                    onClicked: page.voice.loadVoices()
                }
            }
            Line {
                objectName: "voiceProblem"
                visible: text.length > 0
                color: Theme.orange
                text: page.voice.sampleProblem
            }
        }
        Row {
            objectName: "talkOverSwitch"
            visible: page.voice.readsAloud
            title: "Say “stop” or “wait” to interrupt Mivel"
            detail: "While it answers out loud, the microphone stays on to hear you talk over it — on this computer only."
            checked: page.voice.talkOver
            onToggled: (on) => page.voice.talkOver = on
        }
        Row {
            objectName: "followUpSwitch"
            visible: page.voice.readsAloud
            title: "Keep the conversation going"
            detail: "After answering out loud, Mivel listens for your reply. Stay quiet for 10 seconds, or say “thanks” or “that's all”, to end it."
            checked: page.voice.followUp
            onToggled: (on) => page.voice.followUp = on
        }
    }

    Group {
        header: "Snap to talk"
        enabled: page.voice.snapWorks
        Line {
            objectName: "snapBlocked"
            visible: page.voice.snapBlocked.length > 0
            text: page.voice.snapBlocked
        }
        Row {
            objectName: "snapSwitch"
            title: "Snap your fingers to talk to Mivel"
            help: "Mivel listens for a double finger snap on this computer (nothing is recorded). The microphone is in use while it's on, so your desktop may show its microphone sign."
            checked: page.voice.snapOn
            onToggled: (on) => page.voice.snapOn = on
        }
        Row {
            objectName: "snapGreetingSwitch"
            visible: page.voice.snapOn
            title: "Say hello when I snap"
            detail: "Off: a soft sound and a small strip — the panel opens when you start talking, so a click that wasn't a snap stays quiet."
            checked: page.voice.snapGreeting
            onToggled: (on) => page.voice.snapGreeting = on
        }
    }
}
