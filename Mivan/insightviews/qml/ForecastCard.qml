import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Insights

// Tomorrow's recovery: the ring with "~value", the drivers (a "+" raises it), tonight's tips and
// the basis sentence; tinted green from 67, red under 34, orange between.
HealthCard {
    id: root

    property var forecast: ({})
    property bool shown: false
    readonly property color tint: InsightKit.forecastTint(forecast.value || 0)

    objectName: "forecastCard"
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
            text: "Tomorrow's recovery"
            symbol: "sunrise.fill"
            tint: root.tint
            trailing: "\u00b1" + (root.forecast.range || 0)
        }
        RowLayout {
            spacing: 20
            Ring {
                Layout.preferredWidth: 92
                Layout.preferredHeight: 92
                fraction: (root.forecast.value || 0) / 100
                tint: root.tint
                shown: root.shown
                lineWidth: 10
                Text {
                    objectName: "forecastValue"
                    textFormat: Text.PlainText
                    text: "~" + (root.forecast.value || 0)
                    font.pixelSize: 26
                    font.weight: Font.Medium
                    color: HealthKit.text
                    Accessible.name: text
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.forecast.drivers || []
                    delegate: TintedIcon {
                        required property var modelData
                        readonly property bool raises: String(modelData).indexOf("+") >= 0
                        objectName: "driver"
                        symbol: raises ? "arrow.up.right" : "arrow.down.right"
                        text: String(modelData)
                        tint: raises ? InsightKit.good : InsightKit.caution
                        color: tint
                        size: 12.5
                    }
                }
                Text {
                    visible: (root.forecast.drivers || []).length === 0
                    textFormat: Text.PlainText
                    text: "A usual day ahead"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: HealthKit.secondaryText
                }
            }
        }
        Rectangle {
            visible: (root.forecast.tips || []).length > 0
            Layout.fillWidth: true
            implicitHeight: tips.implicitHeight + 24
            radius: 12
            color: Theme.alpha(HealthKit.text, 0.045)
            ColumnLayout {
                id: tips
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Text { textFormat: Text.PlainText; text: "Tonight"; font.pixelSize: 12; font.weight: Font.Medium; color: HealthKit.secondaryText }
                Repeater {
                    model: root.forecast.tips || []
                    delegate: SizedText {
                        objectName: "tip"
                        required property var modelData
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: String(modelData)
                        size: 12.5
                        font.weight: Font.Medium
                        color: HealthKit.text
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: (root.forecast.basis || "") + "."
            font.pixelSize: 11
            color: Theme.alpha(HealthKit.text, 0.45)
        }
    }
}
