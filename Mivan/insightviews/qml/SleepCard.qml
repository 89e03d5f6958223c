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

    component Figure: ColumnLayout {
        id: figure
        property string value
        property color colour
        property string caption
        property string name
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        Text {
            objectName: figure.name
            textFormat: Text.PlainText
            text: figure.value
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: figure.colour
            Accessible.name: text
        }
        SizedText { objectName: "figureCaption"; text: figure.caption; size: 11.5; font.weight: Font.Medium; color: HealthKit.secondaryText }
    }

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
        // The two figures side by side, each made once: a repeater over a list made again with
        // every change of the figures dropped its columns in the middle of the row's layout pass,
        // which Qt 6.4's layouts don't survive (a freed column read while the row lays out).
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Figure {
                value: root.figures.need
                colour: InsightKit.sleep
                caption: "a night suits you"
                name: "sleepNeed"
            }
            Figure {
                value: root.figures.debt
                colour: root.figures.debtHigh ? InsightKit.caution : InsightKit.good
                caption: "owed this week"
                name: "sleepDebt"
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
