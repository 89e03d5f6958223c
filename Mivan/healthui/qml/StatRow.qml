import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The stat row: today's recovery (or the readiness score) with its ring, against the usual
// recovery, and the heart figures; last night's sleep with its difference from the usual night
// and its stages; yesterday's strain on the 0 to 21 scale beside today's suggestion. Every figure
// is the model's `statRow` (healthfigures.h); the row draws them.
Item {
    id: root

    property var row: ({})
    property bool shown: false

    readonly property real sideWidth: Math.max((width - 48) * 0.25, 200)
    readonly property var sleep: row.sleep
    readonly property var strain: row.strain || ({})
    readonly property var stages: row.stages || []

    implicitHeight: Math.max(readiness.implicitHeight, sleepTile.implicitHeight, strainTile.implicitHeight)

    HealthCard {
        id: readiness
        objectName: "readinessTile"
        dark: true
        radius: 22
        padding: 24
        width: root.width - 2 * root.sideWidth - 32
        height: root.height
        implicitHeight: readinessRow.implicitHeight + 2 * padding
        RowLayout {
            id: readinessRow
            width: parent.width
            spacing: 20
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: root.row.label || ""
                    font.pixelSize: 14
                    color: Graphite.textSecondary
                }
                // Counts up from 0 once the row shows (0.15 s after), the final figure at once
                // under Design.still or reduced motion; a later figure counts to the new one.
                CountUp {
                    objectName: "readinessNumber"
                    visible: root.row.figure !== undefined
                    value: root.row.figure !== undefined ? root.row.figure : 0
                    shown: root.shown
                    delay: 0.15
                    format: v => Math.round(v) + (root.row.recoveryShown === true ? "%" : "")
                    font.pixelSize: 62
                    font.letterSpacing: -1.8
                    color: Graphite.text
                }
                // The change in its colour (better or worse), then the rest of the sentence.
                Item {
                    id: comparison
                    objectName: "readinessComparison"
                    visible: root.row.comparison !== undefined
                    Layout.fillWidth: true
                    implicitHeight: Math.max(comparisonDelta.implicitHeight, comparisonRest.implicitHeight)
                    Text {
                        id: comparisonDelta
                        textFormat: Text.PlainText
                        text: root.row.comparison === undefined ? "" : root.row.comparison.delta
                        font.pixelSize: 13
                        color: root.row.comparison !== undefined && root.row.comparison.better ? Graphite.good : Graphite.bad
                    }
                    Text {
                        id: comparisonRest
                        x: comparisonDelta.implicitWidth
                        width: Math.max(comparison.width - x, 0)
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        CutTip {}
                        text: root.row.comparison === undefined ? "" : root.row.comparison.rest
                        font.pixelSize: 13
                        color: Graphite.textSecondary
                    }
                }
                Text {
                    objectName: "heartLine"
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: root.row.heart || ""
                    font.pixelSize: 13
                    color: Graphite.textTertiary
                }
            }
            GlowRing {
                objectName: "readinessRing"
                Layout.preferredWidth: Math.min(178, root.width * 0.18)
                Layout.preferredHeight: Layout.preferredWidth
                fraction: root.row.fraction || 0
                value: root.row.figure !== undefined ? root.row.figure : 0
                isRecovery: root.row.recoveryShown === true
                shown: root.shown
            }
        }
    }

    HealthCard {
        id: sleepTile
        objectName: "sleepTile"
        x: readiness.width + 16
        dark: true
        radius: 22
        padding: 24
        width: root.sideWidth
        height: root.height
        implicitHeight: sleepColumn.implicitHeight + 2 * padding
        Column {
            id: sleepColumn
            width: parent.width
            spacing: 8
            Text { textFormat: Text.PlainText; text: "Sleep"; font.pixelSize: 14; color: Graphite.textTertiary }
            // The hours, the muted "h", the minutes; a dash before the first night.
            Row {
                objectName: "sleepDuration"
                Text {
                    textFormat: Text.PlainText
                    text: root.sleep === undefined ? "\u2014" : String(root.sleep.hours)
                    font.pixelSize: 44
                    font.letterSpacing: -1.2
                    color: root.sleep === undefined ? Graphite.textMuted : Graphite.text
                }
                Text {
                    visible: root.sleep !== undefined
                    textFormat: Text.PlainText
                    text: " h "
                    font.pixelSize: 44
                    font.letterSpacing: -1.2
                    color: Graphite.textMuted
                }
                Text {
                    visible: root.sleep !== undefined
                    textFormat: Text.PlainText
                    text: root.sleep === undefined ? "" : String(root.sleep.minutes)
                    font.pixelSize: 44
                    font.letterSpacing: -1.2
                    color: Graphite.text
                }
            }
            // The difference from the usual night in its colour (shorter or longer), then "vs usual".
            Row {
                objectName: "sleepDifference"
                visible: root.sleep === undefined || root.sleep.difference !== undefined
                Text {
                    visible: root.sleep !== undefined
                    textFormat: Text.PlainText
                    text: root.sleep === undefined ? "" : root.sleep.difference
                    font.pixelSize: 13
                    color: root.sleep !== undefined && root.sleep.shorter ? Graphite.warn : Graphite.good
                }
                Text {
                    textFormat: Text.PlainText
                    text: root.sleep === undefined ? "no sleep last night yet" : " vs usual"
                    font.pixelSize: 13
                    color: Graphite.textMuted
                }
            }
            Item { width: 1; height: 8 }
            // Last night's stages: a bar and its key.
            Row {
                objectName: "stageBar"
                visible: root.sleep !== undefined && root.stages.length > 0
                width: parent.width
                height: 9
                spacing: 2
                readonly property var parts: root.stages.filter(s => s.hours > 0)
                Repeater {
                    model: parent.parts
                    delegate: Rectangle {
                        required property var modelData
                        width: Math.max(2, (sleepColumn.width - 2 * Math.max(0, parent.parts.length - 1)) * modelData.share)
                        height: 9
                        radius: 4
                        color: modelData.colour
                    }
                }
            }
            Flow {
                objectName: "stageKey"
                visible: root.sleep !== undefined && root.stages.length > 0
                width: parent.width
                spacing: 10
                Repeater {
                    model: root.stages
                    delegate: Row {
                        required property var modelData
                        spacing: 4
                        Rectangle { width: 7; height: 7; radius: 2; color: modelData.colour; anchors.verticalCenter: parent.verticalCenter }
                        SizedText { objectName: "stageKeyText"; text: modelData.text; size: 11.5; color: Graphite.textMuted; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
    }

    HealthCard {
        id: strainTile
        objectName: "strainTile"
        x: sleepTile.x + sleepTile.width + 16
        dark: true
        radius: 22
        padding: 24
        width: root.sideWidth
        height: root.height
        implicitHeight: strainColumn.implicitHeight + 2 * padding
        Column {
            id: strainColumn
            width: parent.width
            spacing: 8
            Text { textFormat: Text.PlainText; text: "Strain yesterday"; font.pixelSize: 14; color: Graphite.textTertiary }
            Text {
                objectName: "strainValue"
                textFormat: Text.PlainText
                text: root.strain.text || "\u2014"
                font.pixelSize: 44
                font.letterSpacing: -1.2
                color: root.strain.hasValue ? Graphite.text : Graphite.textMuted
            }
            Text {
                objectName: "strainSuggestion"
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: root.strain.suggestion || ""
                font.pixelSize: 13
                color: Graphite.textTertiary
            }
            Item { width: 1; height: 8 }
            Item {
                width: parent.width
                height: 14
                Rectangle { y: 2.5; width: parent.width; height: 9; radius: 4; color: Graphite.control }
                Rectangle {
                    objectName: "strainBand"
                    x: parent.width * (root.strain.lowFraction || 0)
                    width: parent.width * ((root.strain.highFraction || 0) - (root.strain.lowFraction || 0))
                    height: 14
                    radius: 4
                    color: Theme.alpha(Graphite.tealDeep, 0.25)
                }
                Rectangle {
                    objectName: "strainFill"
                    visible: root.strain.hasValue === true
                    y: 2.5
                    width: Math.max(8, parent.width * (root.strain.valueFraction || 0))
                    height: 9
                    radius: 4
                    color: Graphite.teal
                }
            }
            Item {
                width: parent.width
                height: zero.implicitHeight
                Text { id: zero; textFormat: Text.PlainText; text: "0"; font.pixelSize: 12; color: Graphite.textTertiary }
                Text { anchors.right: parent.right; textFormat: Text.PlainText; text: "21"; font.pixelSize: 12; color: Graphite.textTertiary }
            }
        }
    }
}
