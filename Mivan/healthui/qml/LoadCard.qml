import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// Training load: the hours of each of the last eight weeks as one glowing line (the current
// week's hours beside its end, a bubble for the week under the pointer), the month's main sports
// as chips under it; without a workout in the eight weeks, a line on where they come from.
Item {
    id: root

    property var load: ({}) // {subtitle, hasChart, values, label, titles, chips}
    property bool shown: false
    property var section: null // TrainingSection: the hours' text for the bubble
    readonly property bool hover: hoverHandler.hovered
    readonly property var hoverSpring: Motion.spring(0.32, 0.78)
    readonly property var chipSpring: Motion.spring(0.45, 0.7)

    objectName: "loadCard"
    implicitHeight: card.implicitHeight

    HoverHandler { id: hoverHandler }

    HealthCard {
        id: card
        width: root.width
        height: Math.max(root.height, implicitHeight)
        radius: 22
        padding: 18
        dark: true
        implicitHeight: content.implicitHeight + 2 * padding
        scale: root.hover ? 1.012 : 1
        Behavior on scale { NumberAnimation { duration: root.hoverSpring.duration; easing.type: root.hoverSpring.easingType } }

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "loadTitle"
                    textFormat: Text.PlainText
                    text: "Training load"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 6 }
                SizedText {
                    objectName: "loadSubtitle"
                    text: root.load.subtitle || ""
                    size: 12.5
                    color: Theme.greyText
                    elide: Text.ElideRight
                    Layout.preferredWidth: implicitWidth
                }
            }

            Text {
                objectName: "loadEmpty"
                visible: root.load.hasChart !== true
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: "No workouts in the last eight weeks. Sync WHOOP or Fitbit, or import Apple Health, and they'll show here."
                font.pixelSize: 13
                font.weight: Font.Medium
                color: HealthKit.secondaryText
            }

            GlowLine {
                objectName: "loadLine"
                visible: root.load.hasChart === true
                Layout.fillWidth: true
                Layout.preferredHeight: 210
                values: root.load.values || []
                color: Theme.ember
                label: root.load.label || ""
                shown: root.shown
                titles: root.load.titles || []
                describe: v => root.section ? root.section.numberText("hours", v * 60) : String(v)
            }

            Flow {
                objectName: "sportChips"
                visible: root.load.hasChart === true && (root.load.chips || []).length > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.load.chips || []
                    Rectangle {
                        required property string modelData
                        required property int index
                        objectName: "chip_" + index
                        implicitWidth: chipText.implicitWidth + 16
                        implicitHeight: chipText.implicitHeight + 8
                        radius: height / 2
                        color: PageKit.white(0.06)
                        scale: root.shown || Design.still ? 1 : 0.8
                        opacity: root.shown || Design.still ? 1 : 0
                        Behavior on scale {
                            enabled: !Design.still
                            SequentialAnimation {
                                PauseAnimation { duration: 900 + 60 * index }
                                NumberAnimation { duration: root.chipSpring.duration; easing.type: root.chipSpring.easingType; easing.overshoot: root.chipSpring.overshoot }
                            }
                        }
                        Behavior on opacity {
                            enabled: !Design.still
                            SequentialAnimation {
                                PauseAnimation { duration: 900 + 60 * index }
                                NumberAnimation { duration: 250 }
                            }
                        }
                        SizedText {
                            objectName: "sportChip"
                            id: chipText
                            anchors.centerIn: parent
                            text: modelData
                            size: 11.5
                            font.weight: Font.DemiBold
                            color: HealthKit.secondaryText
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
