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

    component Title: Text { textFormat: Text.PlainText; font.pixelSize: 14; color: HomeLook.body; maximumLineCount: 1; elide: Text.ElideRight }
    component Figure: Text {
        textFormat: Text.PlainText
        topPadding: 2
        font.pixelSize: 46; font.letterSpacing: -1.2
        color: HomeLook.ink
        fontSizeMode: Text.HorizontalFit; minimumPixelSize: 28
        maximumLineCount: 1
    }
    component Note: Text {
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: HomeLook.grey; lineHeight: 1.2; wrapMode: Text.Wrap
    }

    // ---- Using now ----
    GlassCard {
        objectName: "usingNowCard"
        visible: root.usingNow !== undefined
        radius: 22
        Layout.fillWidth: true; Layout.fillHeight: true
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24; anchors.rightMargin: 16; anchors.topMargin: 20; anchors.bottomMargin: 20
            spacing: 8
            ColumnLayout {
                Layout.fillHeight: true; Layout.fillWidth: true
                spacing: 2
                Title { text: "Using now" }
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
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: bar.modelData.top
                            font.pixelSize: 11; font.weight: Font.Medium
                            color: HomeLook.keyText
                        }
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22; radius: 9
                            height: bar.modelData.height
                            color: bar.modelData.tint
                            Behavior on height { SpringAnimation { spring: 4; damping: 1 } }
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: bar.modelData.label
                            font.pixelSize: 11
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
        Layout.fillWidth: true; Layout.fillHeight: true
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
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 30; height: 132; radius: 15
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
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tube.modelData.value
                            font.pixelSize: 11; font.weight: Font.Medium
                            color: HomeLook.keyText
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tube.modelData.name
                            font.pixelSize: 11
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
        Layout.fillWidth: true; Layout.fillHeight: true
        readonly property bool unlocked: root.doors ? root.doors.unlocked : false
        readonly property color tint: unlocked ? HomeLook.orange : HomeLook.green
        Item {
            anchors.fill: parent
            anchors.leftMargin: 24; anchors.rightMargin: 24; anchors.topMargin: 20; anchors.bottomMargin: 20
            ColumnLayout {
                anchors.fill: parent
                spacing: 2
                Title { text: "Doors" }
                Figure { objectName: "doorsFigure"; Layout.fillWidth: true; text: root.doors ? root.doors.figure : "" }
                Note {
                    objectName: "doorsDetail"
                    Layout.fillWidth: true; Layout.rightMargin: 100
                    wrapMode: Text.NoWrap; elide: Text.ElideRight; maximumLineCount: 1
                    text: root.doors ? root.doors.detail : ""
                }
                Item { Layout.fillHeight: true }
                GraphiteButton {
                    objectName: "lockDoorButton"
                    visible: doorsCard.unlocked
                    prominent: false
                    text: root.doors ? root.doors.button : ""
                    onClicked: root.lock(root.doors.lockId)
                }
                Text {
                    visible: !doorsCard.unlocked
                    Layout.maximumWidth: 190; Layout.fillWidth: true
                    text: "Mivel only ever locks. Unlocking stays with you."
                    wrapMode: Text.Wrap
                    font.pixelSize: 13; lineHeight: 1.1
                    color: HomeLook.body
                }
            }
            Rectangle {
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
