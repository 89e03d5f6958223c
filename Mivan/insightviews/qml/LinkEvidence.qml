import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Insights

// A finding's two groups of days side by side: the mean outcome with the habit and without it,
// each on a bar against the larger mean, with its value and its count of days.
ColumnLayout {
    id: root

    property var finding: ({})
    property color tint: InsightKit.accent

    spacing: 8

    Repeater {
        model: [
            { label: "With", mean: root.finding.withMean || 0, count: root.finding.withCount || 0, colour: root.tint, strength: 0.9, name: "with" },
            { label: "Without", mean: root.finding.withoutMean || 0, count: root.finding.withoutCount || 0,
              colour: HealthKit.secondaryText, strength: 0.45, name: "without" }
        ]
        delegate: RowLayout {
            id: line
            required property var modelData
            objectName: "evidence_" + modelData.name
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.preferredWidth: 52
                textFormat: Text.PlainText
                text: line.modelData.label
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: HealthKit.secondaryText
            }
            Item {
                id: track
                Layout.fillWidth: true
                implicitHeight: 8
                Rectangle { anchors.fill: parent; radius: 4; color: Theme.alpha(HealthKit.text, 0.07) }
                Rectangle {
                    objectName: "bar"
                    height: parent.height
                    radius: 4
                    width: Math.max(6, track.width * InsightKit.barShare(line.modelData.mean, root.finding.withMean || 0,
                                                                         root.finding.withoutMean || 0))
                    color: Theme.alpha(line.modelData.colour, line.modelData.strength)
                }
            }
            Text {
                objectName: "mean"
                Layout.preferredWidth: 66
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: InsightKit.valueText(root.finding.outcome || "", line.modelData.mean)
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: HealthKit.text
                Accessible.name: line.modelData.label + " " + text
            }
            SizedText {
                objectName: "count"
                Layout.preferredWidth: 30
                horizontalAlignment: Text.AlignRight
                text: line.modelData.count + "d"
                size: 10.5
                weight: Font.Medium
                color: Theme.alpha(HealthKit.text, 0.45)
            }
        }
    }
}
