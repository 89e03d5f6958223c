import QtQuick
import Mivel.Ui
import Mivel.Panel

// The code card's copy button: its label and a copy symbol, "Copied" with a check for 1.6 s
// after each copy.
GlassButton {
    id: root

    property string label: "Copy"
    property bool copied: false
    signal copy()

    text: copied ? "Copied" : label
    symbol: copied ? "checkmark" : "doc.on.doc"
    fontSize: 11.5

    Component {
        id: copiedTimer
        Timer {
            interval: 1600
            running: true
            onTriggered: {
                root.copied = false
                destroy()
            }
        }
    }

    onClicked: {
        root.copy()
        root.copied = true
        copiedTimer.createObject(root)
    }
}
