import QtQuick
import Mivel.Ui

// One agent as a capsule: its icon, its folder, a line of detail and, while it isn't done, a
// small level meter in its state's colour (amber waiting, green done, blue otherwise). A done
// pill is dimmed; a waiting one is edged and glows amber. Folder and detail are plain text.
Rectangle {
    id: pill

    property string kind
    property string folder
    property string state: "working" // "working", "waiting", "done", "idle"
    property string detail
    property bool moving: false
    readonly property color tone: state === "waiting" ? Graphite.amber : state === "done" ? Graphite.good : Graphite.blue

    objectName: "livePill"
    implicitWidth: 6 + 40 + 12 + Math.max(folderText.implicitWidth, detailText.implicitWidth) + (state !== "done" ? 12 + 13 : 0) + 16
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Theme.alpha(Graphite.backdrop, state === "done" ? 0.35 : 0.7)
    border.width: 1
    border.color: Theme.alpha(tone, state === "waiting" ? 0.55 : state === "done" ? 0.12 : 0.25)
    Accessible.role: Accessible.StaticText
    Accessible.name: kind + " in " + folder + ": " + detail

    // The waiting glow.
    Rectangle {
        objectName: "pillGlow"
        visible: pill.state === "waiting"
        anchors.fill: parent
        anchors.margins: -4
        radius: height / 2
        z: -1
        color: "transparent"
        border.width: 4
        border.color: Theme.alpha(Graphite.amber, 0.18)
    }

    Row {
        id: row
        x: 6
        width: pill.width - 22
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        AgentIcon {
            anchors.verticalCenter: parent.verticalCenter
            kind: pill.kind
            state: pill.state
            size: 28
            moving: pill.moving
            Accessible.ignored: true
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(40, row.width - 40 - 12 - (meter.visible ? meter.width + 12 : 0))
            spacing: 1
            Text {
                id: folderText
                width: parent.width
                text: pill.folder
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: Font.Medium
                color: pill.state === "done" ? Theme.alpha(Graphite.white, 0.55) : Graphite.text
                Accessible.ignored: true
            }
            Text {
                id: detailText
                objectName: "livePillDetail"
                width: parent.width
                text: pill.detail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                color: pill.state === "waiting" ? Graphite.amber : Theme.alpha(Graphite.white, 0.4)
                Accessible.ignored: true
            }
        }
        // The level meter: three bars, still.
        Row {
            id: meter
            objectName: "pillMeter"
            visible: pill.state !== "done"
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            spacing: 2
            opacity: pill.state === "waiting" ? 0.5 : 0.9
            Repeater {
                model: [7, 14, 9.8]
                Rectangle {
                    required property real modelData
                    anchors.bottom: parent.bottom
                    width: 3; height: modelData; radius: 1.5
                    color: pill.tone
                }
            }
        }
    }
}
