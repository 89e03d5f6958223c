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
                    color: "#D4D4D8"
                }
                Text {
                    objectName: "readinessNumber"
                    textFormat: Text.PlainText
                    text: root.row.number || ""
                    font.pixelSize: 62
                    font.letterSpacing: -1.8
                    color: "#F4F4F5"
                }
                Text {
                    objectName: "readinessComparison"
                    visible: root.row.comparison !== undefined
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    // Numbers only: the texts are the model's own.
                    text: root.row.comparison === undefined ? ""
                          : "<font color='" + (root.row.comparison.better ? "#4ADE80" : "#FCA5A5") + "'>"
                            + root.row.comparison.delta + "</font>" + root.row.comparison.rest
                    font.pixelSize: 13
                    color: "#D4D4D8"
                }
                Text {
                    objectName: "heartLine"
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: root.row.heart || ""
                    font.pixelSize: 13
                    color: "#A1A1AA"
                }
            }
            Ring {
                objectName: "readinessRing"
                Layout.preferredWidth: Math.min(178, root.width * 0.18)
                Layout.preferredHeight: Layout.preferredWidth
                fraction: root.row.fraction || 0
                shown: root.shown
                lineWidth: 12
                tint: "#30D158"
                Text {
                    objectName: "readinessScore"
                    textFormat: Text.PlainText
                    text: root.row.figure !== undefined ? String(root.row.figure) : ""
                    font.pixelSize: 34
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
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
            Text { textFormat: Text.PlainText; text: "Sleep"; font.pixelSize: 14; color: "#A1A1AA" }
            Text {
                objectName: "sleepDuration"
                textFormat: Text.StyledText
                text: root.sleep === undefined ? "\u2014"
                      : root.sleep.hours + "<font size='3' color='#8E8E96'> h </font>" + root.sleep.minutes
                font.pixelSize: 44
                font.letterSpacing: -1.2
                color: root.sleep === undefined ? "#8E8E96" : "#F4F4F5"
            }
            Text {
                objectName: "sleepDifference"
                visible: root.sleep === undefined || root.sleep.difference !== undefined
                textFormat: Text.StyledText
                text: root.sleep === undefined ? "no sleep last night yet"
                      : "<font color='" + (root.sleep.shorter ? "#FDBA74" : "#4ADE80") + "'>" + root.sleep.difference
                        + "</font> vs usual"
                font.pixelSize: 13
                color: "#8E8E96"
            }
            Item { width: 1; height: 8 }
            // Last night's stages: a bar and its key.
            Row {
                objectName: "stageBar"
                visible: root.sleep !== undefined && root.stages.length > 0
                width: parent.width
                height: 9
                spacing: 2
                Repeater {
                    model: root.stages.filter(s => s.hours > 0)
                    delegate: Rectangle {
                        required property var modelData
                        width: Math.max(2, (sleepColumn.width - 2 * 3) * modelData.share)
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
                        Text { textFormat: Text.PlainText; text: modelData.text; font.pixelSize: 11; color: "#8E8E96" }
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
            Text { textFormat: Text.PlainText; text: "Strain yesterday"; font.pixelSize: 14; color: "#A1A1AA" }
            Text {
                objectName: "strainValue"
                textFormat: Text.PlainText
                text: root.strain.text || "\u2014"
                font.pixelSize: 44
                font.letterSpacing: -1.2
                color: root.strain.hasValue ? "#F4F4F5" : "#8E8E96"
            }
            Text {
                objectName: "strainSuggestion"
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: root.strain.suggestion || ""
                font.pixelSize: 13
                color: "#A1A1AA"
            }
            Item { width: 1; height: 8 }
            Item {
                width: parent.width
                height: 14
                Rectangle { y: 2.5; width: parent.width; height: 9; radius: 4; color: "#232327" }
                Rectangle {
                    x: parent.width * (root.strain.lowFraction || 0)
                    width: parent.width * ((root.strain.highFraction || 0) - (root.strain.lowFraction || 0))
                    height: 14
                    radius: 4
                    color: Qt.rgba(0x0D / 255, 0x94 / 255, 0x88 / 255, 0.25)
                }
                Rectangle {
                    objectName: "strainFill"
                    visible: root.strain.hasValue === true
                    y: 2.5
                    width: Math.max(8, parent.width * (root.strain.valueFraction || 0))
                    height: 9
                    radius: 4
                    color: "#14B8A6"
                }
            }
            Item {
                width: parent.width
                height: zero.implicitHeight
                Text { id: zero; textFormat: Text.PlainText; text: "0"; font.pixelSize: 12; color: "#A1A1AA" }
                Text { anchors.right: parent.right; textFormat: Text.PlainText; text: "21"; font.pixelSize: 12; color: "#A1A1AA" }
            }
        }
    }
}
