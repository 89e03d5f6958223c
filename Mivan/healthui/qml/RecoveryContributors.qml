import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// What made today's recovery, over the model's `contributors` (healthcards.h): heart-rate
// variability, resting heart rate, sleep and the newest strain against the usual values, each
// with its verdict, a bar of how it stands and, under the pointer, its help text. Without a row
// it says what it waits for. Plain text only.
HealthCard {
    id: root

    property var contributors: ({})
    readonly property var rows: contributors.rows || []

    objectName: "recoveryContributors"
    dark: true
    radius: 24
    // 26 at the sides, 24 above and below, as the bento's other cards.
    padding: 0
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        x: 26
        y: 24
        width: Math.max(0, parent.width - 52)
        spacing: 0
        // The title and the note on one line where both fit whole, the note under the title
        // where they don't: neither is cut.
        GridLayout {
            id: head
            readonly property bool oneLine: titleText.implicitWidth + columnSpacing + noteText.implicitWidth <= width
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            columns: oneLine ? 2 : 1
            columnSpacing: 6
            rowSpacing: 2
            CutText {
                id: titleText
                objectName: "contributorsTitle"
                Layout.fillWidth: !head.oneLine
                text: root.contributors.title || "What made today"
                font.pixelSize: 17
                font.weight: Font.Medium
                color: PageKit.white(0.82)
            }
            SizedText {
                id: noteText
                objectName: "contributorsNote"
                Layout.fillWidth: true
                horizontalAlignment: head.oneLine ? Text.AlignRight : Text.AlignLeft
                text: "against your usual"
                elide: Text.ElideRight
                maximumLineCount: 1
                size: 13.5
                color: PageKit.white(0.4)
            }
        }
        Repeater {
            model: root.rows
            delegate: Item {
                id: line
                required property var modelData
                objectName: "contributor_" + modelData.verdict + "_" + modelData.name
                Layout.fillWidth: true
                implicitHeight: lineColumn.implicitHeight + 14
                HoverHandler { id: lineHover }
                // Its whole name as well where the name is cut.
                PlainToolTip {
                    visible: lineHover.hovered
                    delay: 500
                    text: nameText.truncated ? line.modelData.name + "\n" + line.modelData.why : line.modelData.why
                }
                ColumnLayout {
                    id: lineColumn
                    y: 7
                    width: parent.width
                    spacing: 7
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        // A long name takes a second line on a narrow card.
                        SizedText {
                            id: nameText
                            objectName: "contributorName"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: line.modelData.name
                            size: 14.5
                            color: PageKit.white(0.95)
                        }
                        Text {
                            objectName: "value"
                            textFormat: Text.PlainText
                            text: line.modelData.value
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: PageKit.white(0.55)
                        }
                        Text {
                            objectName: "verdict"
                            Layout.preferredWidth: 92
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                            text: line.modelData.label
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: line.modelData.colour
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 5
                        Rectangle { anchors.fill: parent; radius: 2.5; color: PageKit.white(0.08) }
                        Rectangle {
                            objectName: "bar"
                            height: parent.height
                            radius: 2.5
                            width: Math.max(parent.width * line.modelData.fill, 6)
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Theme.alpha(line.modelData.colour, 0.6) }
                                GradientStop { position: 1; color: line.modelData.colour }
                            }
                        }
                    }
                }
            }
        }
        SizedText {
            objectName: "contributorsEmpty"
            visible: root.rows.length === 0
            Layout.topMargin: 8
            Layout.fillWidth: true
            elide: Text.ElideRight
            maximumLineCount: 1
            text: "Contributors show once a wearable has a few days of data"
            size: 13.5
            color: PageKit.white(0.4)
        }
    }
}
