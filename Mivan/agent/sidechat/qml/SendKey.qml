import QtQuick
import QtQuick.Templates as T
import Mivel.Ui

// The composer's send key: "Send" when there is something to send, "Stop" while a request
// runs (it stops it), faded and inert otherwise. Ctrl+Return presses it.
T.AbstractButton {
    id: root

    property bool running: false
    property bool ready: false

    enabled: ready || running
    opacity: enabled ? 1 : 0.35
    text: running ? qsTr("Stop") : qsTr("Send")
    implicitWidth: label.implicitWidth + 24
    implicitHeight: 30
    padding: 0
    focusPolicy: Qt.NoFocus

    contentItem: SizedText {
        id: label
        text: root.text
        size: 12.5
        font.weight: Font.DemiBold
        color: Graphite.canvas
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 8
        color: Graphite.text
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.enabled && root.visible
        onActivated: root.clicked()
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.text
}
