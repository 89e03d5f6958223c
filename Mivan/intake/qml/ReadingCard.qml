import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Intake

// The card of a file being read and of what was found in it, drawn from a reading's map
// (DropReading: name, doing, noun, found [{id, name, value, tint, alert, change, better}],
// summary, failed) in `tint`: the file and what is being done with it while it is read, then the
// found rows one after another, the summary, or why it couldn't be read. A tap asks to let it go.
HealthCard {
    id: root

    property var reading: null
    property color tint: Theme.green
    signal dismiss()

    readonly property bool hasReading: reading !== null && reading !== undefined
    readonly property bool hasSummary: hasReading && reading.summary !== undefined
    readonly property bool hasFailed: hasReading && reading.failed !== undefined
    readonly property bool inProgress: hasReading && !hasSummary && !hasFailed
    readonly property var found: hasReading && reading.found ? reading.found : []
    // Read on the card: the reveal is no item and inherits nothing.
    readonly property bool still: Design.still
    readonly property color ink: dark ? HealthKit.text : Theme.primary
    readonly property color quiet: dark ? HealthKit.secondaryText : Theme.alpha(Theme.primary, 0.58)

    objectName: "readingCard"
    radius: 22
    padding: 18
    implicitWidth: 460
    implicitHeight: column.implicitHeight + 2 * padding
    Accessible.role: Accessible.Grouping
    Accessible.name: hasReading ? reading.name : ""

    RowReveal {
        id: reveal
        total: root.found.length
        still: root.still
    }

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 8

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: 30
                implicitHeight: 30
                radius: 9
                color: Theme.alpha(root.tint, 0.16)
                Symbol { anchors.centerIn: parent; name: root.hasFailed ? "exclamationmark.triangle.fill" : "doc.text.fill"; size: 15; color: root.hasFailed ? Theme.orange : root.tint }
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Text {
                    objectName: "readingName"
                    text: root.hasReading ? root.reading.name : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: root.ink
                    elide: Text.ElideMiddle
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "readingDoing"
                    visible: root.inProgress
                    text: root.hasReading ? root.reading.doing + "…" : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: root.quiet
                    Layout.fillWidth: true
                }
            }
            Spinner {
                objectName: "readingSpinner"
                visible: root.inProgress
                implicitWidth: 14
                implicitHeight: 14
            }
        }

        Repeater {
            model: root.found
            delegate: RowLayout {
                id: foundRow
                required property var modelData
                required property int index
                readonly property bool revealed: index < reveal.revealed
                objectName: "foundRow"
                Layout.fillWidth: true
                spacing: 8
                opacity: revealed ? 1 : 0
                Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: 180 } }
                Rectangle {
                    visible: foundRow.modelData.tint !== undefined && foundRow.modelData.tint !== ""
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: visible ? foundRow.modelData.tint : "transparent"
                }
                Text {
                    text: foundRow.modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: root.ink
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "foundChange"
                    visible: foundRow.modelData.change !== undefined
                    text: visible ? foundRow.modelData.change : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: foundRow.modelData.better === true ? Theme.green
                         : foundRow.modelData.better === false ? Theme.orange : root.quiet
                }
                Text {
                    objectName: "foundValue"
                    text: foundRow.modelData.value
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: foundRow.modelData.alert ? Theme.orange : root.ink
                }
            }
        }

        Text {
            objectName: "readingSummary"
            visible: root.hasSummary
            text: root.hasSummary ? root.reading.summary : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: root.tint
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "readingFailed"
            visible: root.hasFailed
            text: root.hasFailed ? root.reading.failed : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.orange
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    TapHandler { onTapped: root.dismiss() }
}
