import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// Under a finished answer: copy it (a check for 1.4 s after each copy) and read it aloud.
RowLayout {
    id: root

    property bool readAloudShown: true
    property bool copied: false
    signal copy()
    signal readAloud()

    spacing: 2
    opacity: 0.7

    Component {
        id: copiedTimer
        // Each copy ends its own feedback; a later copy doesn't extend an earlier one.
        Timer {
            interval: 1400
            running: true
            onTriggered: {
                root.copied = false
                destroy()
            }
        }
    }

    IconButton {
        objectName: "copyAnswer"
        symbol: root.copied ? "checkmark" : "doc.on.doc"
        help: "Copy the answer"
        size: 11
        on: false
        onClicked: {
            root.copy()
            root.copied = true
            copiedTimer.createObject(root)
        }
    }
    IconButton {
        objectName: "readAloud"
        visible: root.readAloudShown
        symbol: "speaker.wave.2"
        help: "Read it aloud"
        size: 11
        on: false
        onClicked: root.readAloud()
    }
}
