import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Mivel.Ui

// The round violet button at the end of the text row: an arrow that sends, a square that stops
// the running answer. Off (and faded) with nothing to send and nothing running.
T.AbstractButton {
    id: root

    property bool running: false
    property bool ready: false
    property string symbol: "arrow.up"
    property string help

    implicitWidth: 28
    implicitHeight: 28
    enabled: running || ready
    opacity: running || ready ? 1 : 0.45
    hoverEnabled: true

    contentItem: Symbol {
        name: root.symbol
        size: root.running ? 10 : 13
        font.bold: true
        color: Theme.onAccent
    }
    background: Rectangle {
        radius: width / 2
        color: root.down ? Qt.darker(Theme.violet, 1.15) : Theme.violet
    }

    PlainToolTip {
        text: root.help
        visible: root.hovered
        delay: 700
    }
    Accessible.role: Accessible.Button
    Accessible.name: root.running ? "Stop" : "Send"
}
