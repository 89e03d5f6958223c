import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The detail under an open session row: the minutes in each heart-rate zone (the highest on
// top, bars growing in from the top one), when there are any, beside the session's facts (when
// it started, the maximum heart rate, distance, calories, where it came from and why it counts
// as hard).
Rectangle {
    id: root

    property var workout: ({})
    readonly property var zones: workout.zones || []
    readonly property var facts: workout.facts || []

    implicitHeight: row.implicitHeight + 32
    radius: 14
    color: PageKit.white(0.04)

    RowLayout {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 20

        ColumnLayout {
            objectName: "zonesColumn"
            visible: root.zones.length > 0
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: "Heart-rate zones"
                font.pixelSize: 12
                font.weight: Font.Medium
                color: PageKit.white(0.45)
            }
            Repeater {
                model: root.zones
                RowLayout {
                    required property var modelData
                    objectName: "zone_" + modelData.index
                    spacing: 8
                    Text {
                        objectName: "zoneName"
                        Layout.preferredWidth: 78
                        textFormat: Text.PlainText
                        text: modelData.name
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: HealthKit.secondaryText
                    }
                    GrowingBar {
                        Layout.preferredWidth: 180
                        Layout.preferredHeight: 7
                        fraction: modelData.fraction
                        color: modelData.colour
                        delay: modelData.delay
                    }
                    Text {
                        objectName: "zoneMinutes"
                        Layout.preferredWidth: 52
                        horizontalAlignment: Text.AlignRight
                        textFormat: Text.PlainText
                        text: modelData.minutes
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "factsColumn"
            Layout.alignment: Qt.AlignTop
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: "Session"
                font.pixelSize: 12
                font.weight: Font.Medium
                color: PageKit.white(0.45)
            }
            Repeater {
                model: root.facts
                RowLayout {
                    required property var modelData
                    required property int index
                    objectName: "fact_" + index
                    spacing: 12
                    SizedText {
                        objectName: "factLabel"
                        Layout.preferredWidth: 100
                        text: modelData.label
                        size: 11.5
                        font.weight: Font.Medium
                        color: PageKit.white(0.45)
                    }
                    Text {
                        objectName: "factValue"
                        textFormat: Text.PlainText
                        text: modelData.value
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                }
            }
        }
        Item { Layout.fillWidth: true }
    }
}
