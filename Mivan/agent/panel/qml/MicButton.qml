import QtQuick
import Mivel.Ui

// The composer's microphone: starts a spoken turn into the chat, or stops listening. Absent
// while voice is turned off.
IconButton {
    id: root

    required property QtObject dictation
    required property var chat

    visible: dictation !== null && dictation.voiceEnabled
    symbol: dictation ? dictation.micSymbol : "mic"
    help: dictation ? dictation.micHelp : ""
    size: 13
    on: dictation !== null && dictation.listening
    onClicked: dictation.toggle(chat)

    SequentialAnimation on opacity {
        running: root.on
        loops: Animation.Infinite
        onRunningChanged: if (!running) root.opacity = 1
        NumberAnimation { to: 0.45; duration: 600; easing.type: Easing.InOutQuad }
        NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
    }
}
