import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Insights

// The user's sleep need, the sleep owed this week and tonight's bedtime from the evening estimate.
HealthCard {
    id: root

    property var sleep: ({})
    // Made again with the card: the plan depends on the clock.
    readonly property var figures: InsightKit.sleepFigures(sleep.need || 0, sleep.debt || 0)

    objectName: "sleepCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 16
        Eyebrow {
            Layout.fillWidth: true
            text: "Sleep"
            symbol: "moon.stars.fill"
            tint: InsightKit.sleep
            trailing: root.sleep.personal ? "Your own need" : "Learning your need"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: [
                    { value: root.figures.need, colour: InsightKit.sleep, caption: "a night suits you", name: "sleepNeed" },
                    { value: root.figures.debt, colour: root.figures.debtHigh ? InsightKit.caution : InsightKit.good,
                      caption: "owed this week", name: "sleepDebt" }
                ]
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    Text {
                        objectName: modelData.name
                        textFormat: Text.PlainText
                        text: modelData.value
                        font.pixelSize: 24
                        font.weight: Font.DemiBold
                        color: modelData.colour
                        Accessible.name: text
                    }
                    SizedText { objectName: "figureCaption"; text: modelData.caption; size: 11.5; font.weight: Font.Medium; color: HealthKit.secondaryText }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: plan.implicitHeight + 24
            radius: 12
            color: Theme.alpha(HealthKit.text, 0.045)
            RowLayout {
                id: plan
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                Symbol { name: "bed.double.fill"; size: 15; color: InsightKit.sleep }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    SizedText {
                        objectName: "bedtime"
                        Layout.fillWidth: true
                        text: root.figures.bedtime
                        size: 13.5
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                        Accessible.name: text
                    }
                    SizedText {
                        objectName: "bedReason"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        text: root.figures.reason
                        size: 11.5
                        color: HealthKit.secondaryText
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: root.sleep.personal ? "From the nights before your best mornings."
                                      : "Mivel will learn your own need from your nights and mornings."
            font.pixelSize: 11
            color: Theme.alpha(HealthKit.text, 0.45)
        }
    }
}
