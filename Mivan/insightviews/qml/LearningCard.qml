import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Insights

// While too few days are recorded: what the insights will show and how far along they are
// (days with a recovery or a sleep value, of the 40 they need).
GlassCard {
    id: root

    property int days: 0
    readonly property real progress: InsightKit.learningProgress(days)

    objectName: "learningCard"
    radius: 22
    implicitHeight: row.implicitHeight + 48

    RowLayout {
        id: row
        x: 24
        y: 24
        width: root.width - 48
        spacing: 24
        Item {
            implicitWidth: 96
            implicitHeight: 96
            MoodHalo { anchors.centerIn: parent; width: 120; height: 120; color: InsightKit.halo; listening: false }
            MivelMark {
                anchors.centerIn: parent
                size: 58
                // Its violet shadow where the renderer draws effects.
                layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: DropShadowEffect { color: Theme.alpha(InsightKit.accent, 0.8); radius: 14; samples: 29; transparentBorder: true }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "learningTitle"
                textFormat: Text.PlainText
                text: "Mivel is learning your days"
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: InsightKit.headline
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: "With about six weeks of sleep and recovery, Mivel starts showing what moves your mornings: late dinners, coffee after 3, late nights on your computer, heavy meeting days. Only what's clear in your own data, never a guess."
                font.pixelSize: 13
                color: InsightKit.body
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item {
                    id: track
                    Layout.fillWidth: true
                    implicitHeight: 8
                    Rectangle { anchors.fill: parent; radius: 4; color: Graphite.hairline }
                    Rectangle {
                        objectName: "learningBar"
                        height: parent.height
                        radius: 4
                        width: Math.max(8, track.width * root.progress)
                        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                        layer.effect: DropShadowEffect { color: Theme.alpha(InsightKit.accent, 0.7); radius: 6; samples: 13; transparentBorder: true }
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: InsightKit.light }
                            GradientStop { position: 1; color: InsightKit.accent }
                        }
                    }
                }
                Text {
                    objectName: "learningCount"
                    textFormat: Text.PlainText
                    text: InsightKit.learningText(root.days)
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: InsightKit.light
                    Accessible.name: text
                }
            }
        }
    }
}
