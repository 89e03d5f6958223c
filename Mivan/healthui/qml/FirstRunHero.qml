import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// What the health page shows before any health value is there: a glowing heart, what the page
// is for, and three tiles that start the user off: a blood test chosen with the desktop's chooser,
// Settings › Health for a wearable, the phone's health export. A tile whose way isn't there
// (no drops, no settings opener) is left out.
HealthCard {
    id: root

    property var health: null // HealthModel
    property var drops: null  // HealthDrops, or null

    objectName: "firstRunHero"
    dark: true
    radius: 28
    padding: 0
    implicitHeight: column.implicitHeight + 2 * 52

    // One tile: a coloured symbol, a title and a detail, the whole tile a button.
    component ActionTile: AbstractButton {
        id: tile
        property string symbol
        property color tint
        property string title
        property string detail
        hoverEnabled: true
        implicitHeight: tileColumn.implicitHeight + 32
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.description: detail
        background: Rectangle {
            radius: 16
            color: PageKit.white(tile.hovered ? 0.075 : 0.045)
        }
        contentItem: Item {
            ColumnLayout {
                id: tileColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 11
                    color: Theme.alpha(tile.tint, 0.15)
                    Symbol {
                        anchors.centerIn: parent
                        name: tile.symbol
                        size: 18
                        color: tile.tint
                    }
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: tile.title
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: tile.detail
                    font.pixelSize: 12
                    color: HealthKit.secondaryText
                }
            }
        }
    }

    ColumnLayout {
        id: column
        x: 28
        y: 52
        width: root.width - 56
        spacing: 24

        // The glow icon: a soft violet disc behind the heart.
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 110
            Layout.preferredHeight: 110
            Accessible.ignored: true
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.alpha(HealthKit.accent, 0.28)
                layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: FastBlurEffect { radius: 30; transparentBorder: true }
            }
            Symbol {
                id: heart
                anchors.centerIn: parent
                name: "heart.text.square.fill"
                size: 56
                color: Graphite.pink
            }
            GradientMaskEffect {
                anchors.fill: heart
                visible: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                maskSource: heart
                start: Qt.point(0, 0)
                end: Qt.point(width, height)
                gradient: Gradient {
                    GradientStop { position: 0; color: Graphite.pink }
                    GradientStop { position: 1; color: HealthKit.accent }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                objectName: "heroTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: "Your health, in one place"
                font.pixelSize: 26
                font.weight: Font.Medium
                color: HealthKit.text
            }
            Text {
                objectName: "heroDetail"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: "Blood tests, sleep, recovery and steps, read on this computer and compared over time."
                font.pixelSize: 14
                color: HealthKit.secondaryText
            }
        }

        // At most 760 wide, centred (a layout fills its row unless told otherwise).
        RowLayout {
            id: tiles
            objectName: "heroTiles"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.preferredWidth: Math.min(760, column.width)
            spacing: 14
            ActionTile {
                objectName: "heroBloodTest"
                visible: root.drops !== null
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                symbol: "drop.fill"
                tint: Theme.alarm
                title: "Add a blood test"
                detail: "Drop a PDF or a photo of a report anywhere here"
                enabled: root.drops !== null && !root.drops.picking
                onClicked: root.drops.pickBloodTests(Window.window)
            }
            ActionTile {
                objectName: "heroConnect"
                visible: root.health !== null && root.health.canOpenSettings
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                symbol: "waveform.path.ecg"
                tint: Graphite.goodDeep
                title: "Connect WHOOP or Fitbit"
                detail: "Recovery, sleep and strain for your mornings"
                onClicked: root.health.openSettings()
            }
            ActionTile {
                objectName: "heroImport"
                visible: root.drops !== null
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                symbol: "applewatch"
                tint: Theme.sky
                title: "Import Apple Health"
                detail: "Apple Watch, Oura or Garmin, through the iPhone"
                enabled: root.drops !== null && !root.drops.picking
                onClicked: root.drops.pickExports(Window.window)
            }
        }
    }
}
