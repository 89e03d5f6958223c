import QtQuick
import Mivel.Ui
import Mivel.Home

// A level as a slider: the name, the track with its glowing fill and knob, and the percentage.
// While the user drags it shows the drag (the draft); the end of the drag commits the draft
// once, and the draft stays on screen until the device reports a new level or two seconds
// after the last drag ended, so the slider doesn't jump back while the device catches up.
Item {
    id: root

    property real level: 0
    property string name
    property real least: 0.05
    signal commit(real fraction)

    // The fraction shown while and just after a drag; null when idle.
    property var draft: null
    readonly property real shown: draft !== null ? draft : level
    readonly property string percentText: HomeLook.percent(shown)

    implicitWidth: 280
    implicitHeight: 20

    function clamped(f) { return Math.min(Math.max(f, root.least), 1) }
    function dragTo(x) {
        const w = area.width
        root.draft = clamped(w > 1 ? x / w : x)
    }

    onLevelChanged: draft = null

    Timer {
        id: settle
        objectName: "settle"
        interval: 2000
        // Each drag's end starts the wait again, so an earlier wait never clears a newer draft.
        onTriggered: if (!area.pressed) root.draft = null
    }

    Row {
        anchors.fill: parent
        spacing: 12
        Text {
            textFormat: Text.PlainText
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.name
            font.pixelSize: 12
            color: HomeLook.grey
        }
        Item {
            id: area
            property alias pressed: mouse.pressed
            width: Math.max(0, root.width - label.width - percent.width - 24)
            height: 20
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 5
                radius: 2.5
                color: HomeLook.track
            }
            // The fill glows in its own orange: radius 4, no offset.
            FlatShadow {
                objectName: "fillGlow"
                anchors.verticalCenter: parent.verticalCenter
                width: fill.width
                height: 5
                cornerRadius: 2.5
                blur: 4
                color: HomeLook.faded(HomeLook.fill, 0.8)
            }
            Rectangle {
                id: fill
                objectName: "fill"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(parent.width * root.shown, 5)
                height: 5
                radius: 2.5
                color: HomeLook.fill
            }
            Rectangle {
                objectName: "knob"
                anchors.verticalCenter: parent.verticalCenter
                x: (parent.width - 14) * root.shown
                width: 14
                height: 14
                radius: 7
                color: HomeLook.white(1)
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                preventStealing: true
                onPressed: mouse => root.dragTo(mouse.x)
                onPositionChanged: mouse => { if (pressed) root.dragTo(mouse.x) }
                onReleased: {
                    if (root.draft !== null)
                        root.commit(root.draft)
                    settle.restart()
                }
                onCanceled: settle.restart()
            }
        }
        Text {
            textFormat: Text.PlainText
            id: percent
            width: 36
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: root.percentText
            font.pixelSize: 12
            color: HomeLook.keyText
        }
    }

    Accessible.role: Accessible.Slider
    Accessible.name: root.name
    Accessible.description: root.percentText
    Accessible.onIncreaseAction: root.commit(clamped(root.level + 0.1))
    Accessible.onDecreaseAction: root.commit(clamped(root.level - 0.1))
}
