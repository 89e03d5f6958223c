import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Home

// The picked room beside the tiles: its name (with Edit when the room editor is there), how
// many things it holds and how many are on, and a row per device with its mark, name and state
// line, its switch or Lock button, and under it the level slider, climate dial or TV controls
// its state calls for. Everything the user does goes out through the page's actions.
Rectangle {
    id: root

    property var room: ({})
    property var home: null // HomeSection
    // The room editor's entry; shown once the editor is there.
    property bool editable: false
    signal edit()

    radius: 18
    color: HomeLook.faded(HomeLook.panel, 0.72)
    border.width: 1
    border.color: HomeLook.white(0.09)
    implicitHeight: column.implicitHeight + 32

    // The upper half of the outline lit: white at 0.1 on the top edge, nothing from the middle.
    EdgeHighlight {
        anchors.fill: parent
        radius: root.radius
        strength: 0.1
        reach: root.height / 2
    }

    Column {
        id: column
        x: 20
        y: 16
        width: root.width - 40
        spacing: 0

        Row {
            width: parent.width
            spacing: 8
            Text {
                objectName: "roomName"
                width: parent.width - (editButton.visible ? editButton.width + 8 : 0)
                text: root.room.name || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 20
                font.weight: Font.DemiBold
                font.letterSpacing: -0.3
                color: HomeLook.ink
                CutTip {}
            }
            SizedText {
                id: editButton
                objectName: "editButton"
                visible: root.editable
                text: "Edit"
                size: 12.5
                font.weight: Font.Medium
                color: HomeLook.grey
                anchors.baseline: parent.children[0].baseline
                ToolTip.visible: editArea.containsMouse
                ToolTip.text: "Rename things, move them to another room, or let go of them"
                MouseArea { id: editArea; anchors.fill: parent; hoverEnabled: true; onClicked: root.edit() }
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.edit()
            }
        }
        SizedText {
            objectName: "countLine"
            topPadding: 2
            bottomPadding: 12
            text: root.room.count || ""
            size: 12.5
            color: HomeLook.grey
        }
        Repeater {
            model: root.room.devices || []
            delegate: Column {
                id: row
                required property var modelData
                readonly property var device: modelData
                objectName: "deviceRow:" + device.id
                width: column.width
                topPadding: 12
                bottomPadding: 12
                spacing: 8

                Rectangle { width: row.width; height: 1; color: HomeLook.white(0.06) }
                Row {
                    width: row.width
                    spacing: 12
                    DeviceMark {
                        anchors.verticalCenter: parent.verticalCenter
                        device: row.device
                        size: 32
                        opacity: row.device.unreachable ? 0.45 : 1
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width - 32 - 24 - trailing.width
                        Text {
                            objectName: "deviceName"
                            width: parent.width
                            text: row.device.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: HomeLook.ink
                            CutTip {}
                        }
                        Text {
                            objectName: "stateLine"
                            width: parent.width
                            text: row.device.stateLine
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: HomeLook.grey
                            CutTip {}
                        }
                    }
                    Item {
                        id: trailing
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.device.canSwitch ? 42 : (row.device.canLock ? lockButton.implicitWidth : 0)
                        height: 28
                        HomeSwitch {
                            objectName: "switch"
                            visible: row.device.canSwitch === true
                            anchors.verticalCenter: parent.verticalCenter
                            on: row.device.on === true
                            tint: row.device.tint
                            name: row.device.name
                            onToggled: if (root.home) root.home.toggle(row.device.id)
                        }
                        GraphiteButton {
                            id: lockButton
                            objectName: "lockButton"
                            visible: !row.device.canSwitch && row.device.canLock === true
                            controlSize: Graphite.Small
                            text: "Lock"
                            onClicked: if (root.home) root.home.askToLock(row.device.id)
                        }
                    }
                }
                LevelSlider {
                    objectName: "levelSlider"
                    visible: row.device.showLevel === true
                    width: row.width
                    level: row.device.level
                    name: row.device.levelName
                    least: 0.05
                    onCommit: fraction => { if (root.home) root.home.setLevel(row.device.id, fraction) }
                }
                ClimateDial {
                    objectName: "climateDial"
                    visible: row.device.showDial === true
                    target: row.device.target
                    now: row.device.now
                    onPickTarget: degrees => { if (root.home) root.home.setTarget(row.device.id, degrees) }
                }
                TVControls {
                    objectName: "tvControls"
                    visible: row.device.showTV === true
                    width: row.width
                    device: row.device
                    onVolume: fraction => { if (root.home) root.home.setVolume(row.device.id, fraction) }
                    onStep: steps => { if (root.home) root.home.stepVolume(row.device.id, steps) }
                    onInput: name => { if (root.home) root.home.setInput(row.device.id, name) }
                }
            }
        }
    }
}
