import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Home

// The instrument cards under the house card: the power in use now, the air in one room, the
// doors. `view` is the section's `instruments` (each card present only when it has something to
// show); the doors card's button hands its door to `lock`, which asks before it locks.
RowLayout {
    id: root

    property var view: ({})
    signal lock(string deviceId)

    readonly property var usingNow: view ? view.usingNow : undefined
    readonly property var air: view ? view.air : undefined
    readonly property var doors: view ? view.doors : undefined
    readonly property bool any: usingNow !== undefined || air !== undefined || doors !== undefined

    objectName: "homeInstruments"
    visible: any
    height: any ? 224 : 0
    spacing: 16

    component Title: CutText { font.pixelSize: 14; color: HomeLook.body }
    component Figure: Text {
        textFormat: Text.PlainText
        topPadding: 2
        font.pixelSize: 46; font.letterSpacing: -1.2
        color: HomeLook.ink
        fontSizeMode: Text.HorizontalFit; minimumPixelSize: 28
        maximumLineCount: 1
    }
    component Note: SizedText {
        size: 12.5
        color: HomeLook.grey; lineHeight: 1.2; wrapMode: Text.Wrap
    }

    // ---- Using now ----
    GlassCard {
        objectName: "usingNowCard"
        visible: root.usingNow !== undefined
        radius: 22
        // The cards share the row evenly, whatever their words: widths that followed the
        // words would change the words' wrapping, and so the widths, without end.
        Layout.fillWidth: true; Layout.fillHeight: true; Layout.preferredWidth: 100
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24; anchors.rightMargin: 16; anchors.topMargin: 20; anchors.bottomMargin: 20
            spacing: 8
            ColumnLayout {
                Layout.fillHeight: true; Layout.fillWidth: true
                spacing: 2
                Title { objectName: "usingNowTitle"; Layout.fillWidth: true; text: "Using now" }
                Figure { objectName: "usingNowFigure"; Layout.fillWidth: true; text: root.usingNow ? root.usingNow.figure : "" }
                Note { objectName: "usingNowNote"; Layout.maximumWidth: 150; Layout.fillWidth: true; text: root.usingNow ? root.usingNow.note : "" }
                Item { Layout.fillHeight: true }
            }
            Row {
                Layout.alignment: Qt.AlignBottom
                spacing: 8
                Repeater {
                    model: root.usingNow ? root.usingNow.bars : []
                    delegate: Column {
                        id: bar
                        required property var modelData
                        objectName: "bar:" + modelData.id
                        width: 44
                        spacing: 4
                        HoverHandler { id: barHover }
                        PlainToolTip {
                            visible: barHover.hovered
                            text: modelData.tooltip
                        }
                        SizedText {
                            objectName: "barTop"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: bar.modelData.top
                            size: 10.5; font.weight: Font.Medium
                            color: HomeLook.keyText
                        }
                        Rectangle {
                            id: barShape
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22; radius: 9
                            height: bar.modelData.height
                            color: bar.modelData.tint
                            Behavior on height { SpringAnimation { spring: 4; damping: 1 } }
                            // A bar that draws power glows in its tint: radius 6, no offset.
                            FlatShadow {
                                objectName: "barGlow"
                                z: -1
                                anchors.fill: parent
                                visible: bar.modelData.height > 6
                                cornerRadius: 9
                                blur: 6
                                color: bar.modelData.tint
                            }
                        }
                        SizedText {
                            objectName: "barLabel"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: bar.modelData.label
                            size: 10.5
                            color: HomeLook.grey
                        }
                    }
                }
            }
        }
    }

    // ---- Air ----
    GlassCard {
        objectName: "airCard"
        visible: root.air !== undefined
        radius: 22
        Layout.fillWidth: true; Layout.fillHeight: true; Layout.preferredWidth: 100
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24; anchors.rightMargin: 20; anchors.topMargin: 20; anchors.bottomMargin: 20
            spacing: 8
            ColumnLayout {
                Layout.fillHeight: true; Layout.fillWidth: true
                spacing: 2
                Title { objectName: "airTitle"; Layout.fillWidth: true; text: root.air ? root.air.title : "" }
                Figure { Layout.fillWidth: true; text: root.air ? root.air.figure : "" }
                Note {
                    Layout.maximumWidth: 150; Layout.fillWidth: true
                    text: root.air ? root.air.note : ""
                    color: root.air && root.air.stuffy ? HomeLook.orange : HomeLook.grey
                }
                Item { Layout.fillHeight: true }
            }
            Row {
                Layout.alignment: Qt.AlignBottom
                spacing: 12
                Repeater {
                    model: root.air ? root.air.tubes : []
                    delegate: Column {
                        id: tube
                        required property var modelData
                        width: 44
                        spacing: 4
                        Item {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 30; height: 132
                            // Under the glass, the reading's height of its colour glows: radius 10, 55 %.
                            FlatShadow {
                                objectName: "tubeGlow"
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: Math.min(parent.height, tube.modelData.fill)
                                visible: tube.modelData.fill > 0
                                cornerRadius: 15
                                blur: 10
                                color: Graphite.withOpacity(tube.modelData.color, 0.55)
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 15
                                color: HomeLook.white(0.04)
                                border.width: 1; border.color: HomeLook.white(0.22)
                                clip: true
                                Rectangle {
                                    anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.right: parent.right
                                    anchors.margins: 1
                                    height: tube.modelData.fill
                                    radius: 14
                                    color: Graphite.withOpacity(tube.modelData.color, 0.88)
                                }
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tube.modelData.value
                            font.pixelSize: 11; font.weight: Font.Medium
                            color: HomeLook.keyText
                        }
                        SizedText {
                            objectName: "tubeName"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tube.modelData.name
                            size: 10.5
                            color: HomeLook.grey
                        }
                    }
                }
            }
        }
    }

    // ---- Doors ----
    GlassCard {
        id: doorsCard
        objectName: "doorsCard"
        visible: root.doors !== undefined
        radius: 22
        Layout.fillWidth: true; Layout.fillHeight: true; Layout.preferredWidth: 100
        readonly property bool unlocked: root.doors ? root.doors.unlocked : false
        readonly property color tint: unlocked ? HomeLook.orange : HomeLook.green
        Item {
            id: doorsBox
            anchors.fill: parent
            anchors.leftMargin: 24; anchors.rightMargin: 24; anchors.topMargin: 20; anchors.bottomMargin: 20
            // What stands beside the lock tile keeps clear of it: the tile and a gap.
            readonly property real besideTile: lockTile.width + 12
            ColumnLayout {
                anchors.fill: parent
                spacing: 2
                Title { objectName: "doorsTitle"; Layout.fillWidth: true; text: "Doors" }
                Figure { objectName: "doorsFigure"; Layout.fillWidth: true; text: root.doors ? root.doors.figure : "" }
                CutText {
                    objectName: "doorsDetail"
                    Layout.fillWidth: true; Layout.rightMargin: doorsBox.besideTile
                    font.pixelSize: 13; color: HomeLook.grey
                    text: root.doors ? root.doors.detail : ""
                }
                Item { Layout.fillHeight: true }
                GraphiteButton {
                    objectName: "lockDoorButton"
                    visible: doorsCard.unlocked
                    prominent: false
                    Layout.maximumWidth: doorsBox.width - doorsBox.besideTile
                    text: root.doors ? root.doors.button : ""
                    onClicked: root.lock(root.doors.lockId)
                }
                Text {
                    objectName: "onlyLocks"
                    visible: !doorsCard.unlocked
                    Layout.maximumWidth: Math.min(190, doorsBox.width - doorsBox.besideTile); Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Mivel only ever locks. Unlocking stays with you."
                    wrapMode: Text.Wrap
                    font.pixelSize: 13; lineHeight: 1.1
                    color: HomeLook.body
                }
            }
            // The badge casts its tint around it: radius 15, 34 %.
            FlatShadow {
                objectName: "lockGlow"
                anchors.fill: lockTile
                cornerRadius: 26
                blur: 15
                color: Graphite.withOpacity(doorsCard.tint, 0.34)
            }
            Rectangle {
                id: lockTile
                objectName: "lockTile"
                anchors.right: parent.right; anchors.bottom: parent.bottom
                width: 92; height: 92; radius: 26
                color: Graphite.withOpacity(doorsCard.tint, 0.13)
                border.width: 1; border.color: Graphite.withOpacity(doorsCard.tint, 0.34)
                Accessible.ignored: true
                Symbol {
                    anchors.centerIn: parent
                    name: doorsCard.unlocked ? "lock.open.fill" : "lock.fill"
                    size: 36
                    color: doorsCard.tint
                }
            }
        }
    }
}
